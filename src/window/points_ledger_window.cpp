#include "window/points_ledger_window.h"

#include "window/page_context.h"
#include "window/table_rows.h"
#include "window/window_layout.h"

namespace quorvel {
namespace {

const char kUsersList[] = "超级列表框_用户";
constexpr int kWxidColumn = 1;
constexpr size_t kUserColumns = 6;
const char kLedgerList[] = "超级列表框_积分明细";
const char kUserLabel[] = "标签_积分明细用户";

}  // namespace

PointsLedgerWindow::~PointsLedgerWindow() { Close(); }

void PointsLedgerWindow::ShowSelectedUser(Controls& main) {
  std::optional<ListRow> user = SelectedListRow(main, kUsersList, kUserColumns);
  if (!user) {
    main.ShowMessage(kNoticeTitle, "请选择要查看的用户。", MessageButtons::Ok);
    return;
  }
  const std::string wxid = (*user)[kWxidColumn];
  ListRows rows;
  std::string error;
  // 时间, 类型, 变动, 余额, 关联 after the row number; rowid order is the order of the changes.
  if (!QueryListRows("SELECT sj,lx,bd,ye,gl FROM jfmx WHERE wxid=? ORDER BY rowid DESC", {wxid}, 5, rows, &error)) {
    main.ShowMessage(kNoticeTitle, "读取数据库失败，积分明细未显示：" + error, MessageButtons::Ok);
    return;
  }
  if (ui_ && ui_->IsOpen()) {
    ui_->BringToFront();
  } else {
    // A window the operator closed is made anew; its controls are never
    // released inside their own close event.
    ui_ = CreatePlatformControls();
    if (!ui_->Create(PointsLedgerWindowLayout())) {
      ui_->Destroy();
      return;
    }
    ui_->Show();
  }
  ui_->SetText(kUserLabel, "微信id：" + wxid + "    昵称：" + (*user)[2] + "    当前积分：" + (*user)[3]);
  ui_->SetRows(kLedgerList, std::move(rows));
}

void PointsLedgerWindow::Close() {
  if (ui_) ui_->Destroy();
}

Controls* PointsLedgerWindow::Ui() { return ui_ && ui_->IsOpen() ? ui_.get() : nullptr; }

}  // namespace quorvel
