#include "window/pages/users_page.h"

#include "points/points_book.h"
#include "points/users.h"
#include "text/gbk_text.h"
#include "window/controls/control_names.h"
#include "window/pages/books_check_dialog.h"
#include "window/pages/list_search.h"
#include "window/pages/points_adjust_dialog.h"
#include "window/pages/table_rows.h"

namespace quorvel {
namespace {

// Column "备注" stays empty: the table has nothing for it. With a search
// part, only the users whose wxid or nickname holds it, as many as a search
// lists; `more` tells whether some were left out.
ListRead ReadUsers(const std::string& search, bool& more) {
  more = false;
  if (search.empty()) {
    const ListQuery all = UsersList();
    return ReadListRows(all.select, all.params, all.columns);
  }
  ListRows found;
  const DbResult read = FindListRows(UsersSearch, search, found, more);
  return ListRead(read, std::move(found));
}

ListRead ReadUsers(const std::string& search = "") {
  bool more = false;
  return ReadUsers(search, more);
}

struct UsersFound {
  ListRead read;
  bool more = false;
};

const PageTable<UsersPage>& UsersTable() {
  static const PageTable<UsersPage> table = {
      {},
      {},
      {{"用户菜单",
        ctl::kUsersList,
        {{"刷新用户", &UsersPage::Refresh},
         {"删除用户", &UsersPage::Delete},
         {"积分明细", &UsersPage::ShowLedger},
         {"调整积分", &UsersPage::AdjustPoints},
         {"给新用户加积分", &UsersPage::CreditNewUser},
         {"核对积分账", &UsersPage::CheckBooks},
         {"对账修正（以余额为准）", &UsersPage::CorrectByBalance},
         {"对账修正（以明细为准）", &UsersPage::CorrectByLedger},
         {"查找用户", &UsersPage::Search}}}},
  };
  return table;
}

}  // namespace

UsersPage::UsersPage(PageContext& context, PointsLedgerWindow& ledger) : ctx_(context), ledger_(ledger) {
  actions_ = BindActions(*this, UsersTable());
}

PageLayout UsersPage::Layout() {
  return {"用户信息",
          {LayoutList(ctl::kUsersList, 4, 27, 914, 395,
                      {{"序号", 50}, {"微信id", 180}, {"微信昵称", 130}, {"用户积分", 80}, {"用户状态", 80}, {"备注", 130}})},
          MenuSpecs(UsersTable())};
}

void UsersPage::Shown() {
  if (ctx_.ui.RowCount(ctl::kUsersList) == 0) Fill();
}

// A list that cannot be read still shows the search's rows, and refills keep
// to them until it can.
void UsersPage::Fill() {
  WorkThenShow(ctx_, [] { return ReadUsers(); },
               [this](ListRead read) {
                 if (read.ok) search_.clear();
                 ShowListRead(ctx_.ui, ctl::kUsersList, std::move(read));
               });
}

// The list read again as it is shown: every user, or those of the search.
void UsersPage::Refresh() {
  WorkThenShow(ctx_, [search = search_] { return ReadUsers(search); },
               [this](ListRead read) { ShowListRead(ctx_.ui, ctl::kUsersList, std::move(read)); });
}

void UsersPage::Delete() {
  std::optional<ListRow> user = SelectedListRow(ctx_.ui, ctl::kUsersList, col::users::kCount);
  if (!user) {
    ctx_.ui.ShowMessage(kNoticeTitle, "请选择要删除的用户。", MessageButtons::Ok);
    return;
  }
  if (!ctx_.ui.ShowMessage(kNoticeTitle, "确定要删除选定用户吗？", MessageButtons::OkCancel)) return;
  // The ledger books the balance taken to 0 before the rows go.
  Controls& ui = ctx_.ui;
  ctx_.workers.Start([&ui, wxid = (*user)[col::users::kWxid], search = search_] {
    PostWriteOutcome(ui, ctl::kUsersList, "删除用户失败，用户未删除：",
                     WriteThenRead([&] { return WriteResult(DeleteUser(wxid).failure); },
                                   [&] { return ReadUsers(search); }));
  });
}

void UsersPage::Search() {
  std::optional<std::string> typed =
      ctx_.ui.AskInput("查找用户", "请输入微信id或昵称的一部分（英文字母不分大小写）：", search_);
  if (!typed) return;
  const std::string part = TrimTypedText(*typed);
  if (part.empty()) {
    Fill();
    return;
  }
  WorkThenShow(
      ctx_,
      [part] {
        UsersFound found;
        found.read = ReadUsers(part, found.more);
        return found;
      },
      [this, part](UsersFound found) {
        Controls& ui = ctx_.ui;
        if (!found.read.ok) {
          ShowListRead(ui, ctl::kUsersList, std::move(found.read));  // says the list could not be read
          return;
        }
        search_ = part;
        const bool none = found.read.rows.empty();
        ui.SetRows(ctl::kUsersList, std::move(found.read.rows));
        if (none) ui.ShowMessage(kNoticeTitle, "没有找到微信id或昵称含有“" + part + "”的用户。", MessageButtons::Ok);
        if (found.more) ui.ShowMessage(kNoticeTitle, TooManyFound("用户"), MessageButtons::Ok);
      });
}

void UsersPage::ShowLedger() { ledger_.ShowSelectedUser(); }

void UsersPage::CheckBooks() { ShowBooksCheck(ctx_); }
void UsersPage::CorrectByBalance() { Correct(BooksBy::Balance); }
void UsersPage::CorrectByLedger() { Correct(BooksBy::Ledger); }

// The list, and an open ledger window, show the corrected books.
void UsersPage::Correct(BooksBy by) {
  AskAndCorrectBooks(ctx_, by, [this] {
    Refresh();
    ledger_.Reread();
  });
}

// The new user is shown at once: the list is read again as it is shown.
void UsersPage::CreditNewUser() {
  AskAndCreditNewUser(ctx_, [this] {
    WorkThenShow(ctx_, [search = search_] { return ReadUsers(search); },
                 [this](ListRead read) { ShowListRead(ctx_.ui, ctl::kUsersList, std::move(read)); });
  });
}

void UsersPage::AdjustPoints() {
  const int selected = ctx_.ui.SelectedRow(ctl::kUsersList);
  std::optional<ListRow> user = SelectedListRow(ctx_.ui, ctl::kUsersList, col::users::kCount);
  if (!user) {
    ctx_.ui.ShowMessage(kNoticeTitle, "请选择要调整积分的用户。", MessageButtons::Ok);
    return;
  }
  const std::string wxid = (*user)[col::users::kWxid];
  AskAndAdjustPoints(ctx_, wxid, (*user)[col::users::kNickname], [this, wxid, selected] {
    // The list shows the new balance, with the same row still selected.
    WorkThenShow(ctx_, [search = search_] { return ReadUsers(search); },
                 [this, wxid, selected](ListRead read) {
                   ShowListRead(ctx_.ui, ctl::kUsersList, std::move(read));
                   ctx_.ui.SetSelectedRow(ctl::kUsersList, selected);
                   ledger_.RefreshUser(wxid);
                 });
  });
}

}  // namespace quorvel
