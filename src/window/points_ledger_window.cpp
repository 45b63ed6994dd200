#include "window/points_ledger_window.h"

#include <mutex>

#include "points/points_book.h"
#include "storage/sqlite_db.h"
#include "window/page_context.h"
#include "window/table_rows.h"
#include "window/side_window.h"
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
  if (!OpenOrBringForward(ui_, PointsLedgerWindowLayout())) return;
  wxid_ = (*user)[kWxidColumn];
  nickname_ = (*user)[2];
  ShowLedger();
}

void PointsLedgerWindow::RefreshUser(const std::string& wxid) {
  if (!wxid.empty() && Ui() && wxid == wxid_) ShowLedger();
}

void PointsLedgerWindow::ShowLedger() {
  ListRows rows;
  std::string balance;
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    // 时间, 类型, 变动, 余额, 关联 after the row number; rowid order is the order of the changes.
    QueryListRows("SELECT sj,lx,bd,ye,gl FROM jfmx WHERE wxid=? ORDER BY rowid DESC", {wxid_}, 5, rows);
    // The balance as stored now (the users list is a snapshot); a deleted
    // user's last ledger row says 0.
    if (!FindUserPoints(wxid_, balance)) balance = "0";
  }
  ui_->SetText(kUserLabel, "微信id：" + wxid_ + "    昵称：" + nickname_ + "    当前积分：" + balance);
  ui_->SetRows(kLedgerList, std::move(rows));
}

void PointsLedgerWindow::Close() {
  if (ui_) ui_->Destroy();
}

Controls* PointsLedgerWindow::Ui() { return ui_ && ui_->IsOpen() ? ui_.get() : nullptr; }

}  // namespace quorvel
