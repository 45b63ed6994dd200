#include "window/pages/points_ledger_window.h"

#include <mutex>

#include "points/points_book.h"
#include "points/points_ledger.h"
#include "storage/sqlite_db.h"
#include "window/controls/control_names.h"
#include "window/pages/page_context.h"
#include "window/pages/table_rows.h"
#include "window/pages/side_window.h"
#include "window/controls/window_layout.h"

namespace quorvel {
namespace {

}  // namespace

PointsLedgerWindow::~PointsLedgerWindow() { Close(); }

void PointsLedgerWindow::ShowSelectedUser(Controls& main) {
  std::optional<ListRow> user = SelectedListRow(main, ctl::kUsersList, col::users::kCount);
  if (!user) {
    main.ShowMessage(kNoticeTitle, "请选择要查看的用户。", MessageButtons::Ok);
    return;
  }
  const std::string wxid = (*user)[col::users::kWxid];
  ListRows rows;
  std::string balance;
  // A ledger that cannot be read says so; no window opens for it.
  const DbResult read = ReadLedger(wxid, rows, balance);
  if (!read) {
    main.ShowMessage(kNoticeTitle, "读取数据库失败，积分明细未显示：" + DbErrorOperatorText(read.failure),
                     MessageButtons::Ok);
    return;
  }
  if (!OpenOrBringForward(ui_, PointsLedgerWindowLayout())) return;
  wxid_ = wxid;
  nickname_ = (*user)[col::users::kNickname];
  Show(std::move(rows), balance);
}

void PointsLedgerWindow::RefreshUser(const std::string& wxid) {
  if (wxid.empty() || !Ui() || wxid != wxid_) return;
  ListRows rows;
  std::string balance;
  const DbResult read = ReadLedger(wxid_, rows, balance);
  if (!read) {
    ui_->ShowMessage(kNoticeTitle, "读取数据库失败，积分明细未更新：" + DbErrorOperatorText(read.failure),
                     MessageButtons::Ok);
    return;
  }
  Show(std::move(rows), balance);
}

DbResult PointsLedgerWindow::ReadLedger(const std::string& wxid, ListRows& rows, std::string& balance) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  // 时间, 类型, 变动, 余额, 关联 after the row number.
  const ListQuery ledger = LedgerList(wxid);
  const DbResult listed = QueryListRows(ledger.select, ledger.params, ledger.columns, rows);
  if (!listed) return listed;
  // The balance as stored now (the users list is a snapshot); a deleted
  // user's last ledger row says 0.
  const Lookup found = FindUserPoints(wxid, balance);
  if (found == Lookup::Missing) balance = "0";
  return found.failure;  // kind None unless it failed
}

void PointsLedgerWindow::Show(ListRows rows, const std::string& balance) {
  ui_->SetText(ctl::kLedgerUserLabel, "微信id：" + wxid_ + "    昵称：" + nickname_ + "    当前积分：" + balance);
  ui_->SetRows(ctl::kLedgerList, std::move(rows));
}

void PointsLedgerWindow::Close() {
  if (ui_) ui_->Destroy();
}

Controls* PointsLedgerWindow::Ui() { return ui_ && ui_->IsOpen() ? ui_.get() : nullptr; }

}  // namespace quorvel
