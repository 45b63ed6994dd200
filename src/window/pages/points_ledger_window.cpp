/*
 * Shows one user's ledger in a read-then-draw cycle: a worker gathers the rows and balance, then a
 * callback draws them. Callbacks are posted to the main window, since this one may not be open yet
 * or may have been closed meanwhile. wxid_ and nickname_ record whose ledger is shown, and a
 * refresh is dropped when wxid_ no longer matches.
 */
#include "window/pages/points_ledger_window.h"

#include <mutex>

#include "points/points_book.h"
#include "points/points_ledger.h"
#include "storage/sqlite_db.h"
#include "window/controls/control_names.h"
#include "window/controls/window_layout.h"
#include "window/pages/page_context.h"
#include "window/pages/side_window.h"
#include "window/pages/table_rows.h"

namespace quorvel {
namespace {

WindowLayout BuildPointsLedgerLayout() {
  WindowLayout w;
  w.title = "积分明细";
  w.x = 90;
  w.y = 90;
  w.width = 660;
  w.height = 440;
  w.tabName = "选择夹_积分明细";
  w.tabX = 4;
  w.tabY = 6;
  w.tabWidth = 644;
  w.tabHeight = 396;
  w.pageCaptions = {"积分明细"};
  // The column order must follow the rows ReadLedger fills: the row number, then the fields
  // LedgerList selects.
  w.controls = {
      LayoutControl(ctl::kLedgerUserLabel, ControlKind::Label, "", "", 8, 30, 620, 18),
      LayoutList(ctl::kLedgerList, 4, 52, 634, 338,
                 {{"序号", 50}, {"时间", 160}, {"类型", 80}, {"变动", 90}, {"余额", 100}, {"关联", 150}}),
  };
  return w;
}

}  // namespace

const WindowLayout& PointsLedgerWindowLayout() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const WindowLayout layout = BuildPointsLedgerLayout();
  return layout;
}

PointsLedgerWindow::~PointsLedgerWindow() { Close(); }

void PointsLedgerWindow::ShowSelectedUser() {
  std::optional<ListRow> user = SelectedListRow(main_, ctl::kUsersList, col::users::kCount);
  if (!user) {
    main_.ShowMessage(kNoticeTitle, "请选择要查看的用户。", MessageButtons::Ok);
    return;
  }
  const std::string wxid = (*user)[col::users::kWxid];
  const std::string nickname = (*user)[col::users::kNickname];
  // The user's texts are captured as copies because the selection may change during the read.
  workers_.Start([this, wxid, nickname] {
    Ledger ledger = ReadLedger(wxid);
    main_.Post([this, wxid, nickname, ledger = std::move(ledger)]() mutable {
      // A ledger that cannot be read says so; no window opens for it.
      if (!ledger.read) {
        main_.ShowMessage(kNoticeTitle, "读取数据库失败，积分明细未显示：" + DbErrorOperatorText(ledger.read.failure),
                          MessageButtons::Ok);
        return;
      }
      // The window is opened before wxid_ changes, so a failed opening leaves the recorded user as
      // it was. Show reads both members and therefore comes last.
      if (!OpenOrBringForward(ui_, PointsLedgerWindowLayout())) return;
      wxid_ = wxid;
      nickname_ = nickname;
      Show(std::move(ledger.rows), ledger.balance);
    });
  });
}

void PointsLedgerWindow::RefreshUser(const std::string& wxid) {
  if (wxid.empty() || !Ui() || wxid != wxid_) return;
  // The copy of `wxid` matters: Reread passes wxid_ itself, and through a reference the later
  // check would compare wxid_ with itself.
  workers_.Start([this, wxid] {
    Ledger ledger = ReadLedger(wxid);
    main_.Post([this, wxid, ledger = std::move(ledger)]() mutable {
      // Closed, or showing another user, since.
      if (!Ui() || wxid != wxid_) return;
      if (!ledger.read) {
        ui_->ShowMessage(kNoticeTitle, "读取数据库失败，积分明细未更新：" + DbErrorOperatorText(ledger.read.failure),
                         MessageButtons::Ok);
        return;
      }
      Show(std::move(ledger.rows), ledger.balance);
    });
  });
}

PointsLedgerWindow::Ledger PointsLedgerWindow::ReadLedger(const std::string& wxid) {
  // Without one hold over both reads, a change between them could show a balance that disagrees
  // with the newest row.
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  Ledger ledger;
  // 时间, 类型, 变动, 余额, 关联 after the row number.
  const ListQuery list = LedgerList(wxid);
  ledger.read = QueryListRows(list.select, list.params, list.columns, ledger.rows);
  if (!ledger.read) return ledger;
  // The balance as stored now (the users list is a snapshot); a deleted
  // user's last ledger row says 0.
  const Lookup found = FindUserPoints(wxid, ledger.balance);
  if (found == Lookup::Missing) ledger.balance = "0";
  ledger.read = found.failure;  // kind None unless it failed
  return ledger;
}

// Needs ui_ to be set; both callers make sure of an open window first.
void PointsLedgerWindow::Show(ListRows rows, const std::string& balance) {
  ui_->SetText(ctl::kLedgerUserLabel, "微信id：" + wxid_ + "    昵称：" + nickname_ + "    当前积分：" + balance);
  ui_->SetRows(ctl::kLedgerList, std::move(rows));
}

void PointsLedgerWindow::Close() {
  if (ui_) ui_->Destroy();
}

// ui_ stays set after Close, so the pointer alone does not prove that the window is open.
Controls* PointsLedgerWindow::Ui() { return ui_ && ui_->IsOpen() ? ui_.get() : nullptr; }

}  // namespace quorvel
