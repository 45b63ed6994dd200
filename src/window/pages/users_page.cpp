#include "window/pages/users_page.h"

#include "points/points_book.h"
#include "points/users.h"
#include "text/gbk_text.h"
#include "window/controls/control_names.h"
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
  const ListQuery matching = UsersSearch();
  ListRows found;
  const DbResult read = FindListRows(matching.select, search, matching.columns, found, more);
  return ListRead(read, std::move(found));
}

ListRead ReadUsers(const std::string& search = "") {
  bool more = false;
  return ReadUsers(search, more);
}

}  // namespace

// A list that cannot be read still shows the search's rows, and refills keep
// to them until it can.
void UsersPage::Fill() {
  ListRead read = ReadUsers();
  if (read.ok) search_.clear();
  ShowListRead(ctx_.ui, ctl::kUsersList, std::move(read));
}

void UsersPage::OnMenu(const std::string& item) {
  if (item == "刷新用户") Refresh();
  else if (item == "删除用户") Delete();
  else if (item == "查找用户") Search();
}

// With a search in effect the list may be empty, and there would be no row
// to select: the refresh then shows every user all the same.
void UsersPage::Refresh() {
  if (ctx_.ui.SelectedRow(ctl::kUsersList) >= 0 || !search_.empty()) Fill();
}

void UsersPage::Delete() {
  std::optional<ListRow> user = SelectedListRow(ctx_.ui, ctl::kUsersList, col::users::kCount);
  if (!user) {
    ctx_.ui.ShowMessage(kNoticeTitle, "请选择要删除的用户。", MessageButtons::Ok);
    return;
  }
  if (!ctx_.ui.ShowMessage(kNoticeTitle, "确定要删除选定用户吗？", MessageButtons::OkCancel)) return;
  // The ledger books the balance taken to 0 before the rows go.
  RefillList(
      ctx_.ui, ctl::kUsersList, "删除用户失败，用户未删除：",
      [&] { return WriteResult(DeleteUser((*user)[col::users::kWxid]).failure); },
      [this] { return ReadUsers(search_); });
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
  bool more = false;
  ListRead read = ReadUsers(part, more);
  if (!read.ok) {
    ShowListRead(ctx_.ui, ctl::kUsersList, std::move(read));  // says the list could not be read
    return;
  }
  search_ = part;
  const bool none = read.rows.empty();
  ctx_.ui.SetRows(ctl::kUsersList, std::move(read.rows));
  if (none) ctx_.ui.ShowMessage(kNoticeTitle, "没有找到微信id或昵称含有“" + part + "”的用户。", MessageButtons::Ok);
  if (more) ctx_.ui.ShowMessage(kNoticeTitle, TooManyFound("用户"), MessageButtons::Ok);
}

std::string UsersPage::AdjustPoints() {
  const int selected = ctx_.ui.SelectedRow(ctl::kUsersList);
  std::optional<ListRow> user = SelectedListRow(ctx_.ui, ctl::kUsersList, col::users::kCount);
  if (!user) {
    ctx_.ui.ShowMessage(kNoticeTitle, "请选择要调整积分的用户。", MessageButtons::Ok);
    return "";
  }
  const std::string wxid = (*user)[col::users::kWxid];
  if (!AskAndAdjustPoints(ctx_.ui, wxid, (*user)[col::users::kNickname])) return "";
  // The list shows the new balance, with the same row still selected.
  ShowListRead(ctx_.ui, ctl::kUsersList, ReadUsers(search_));
  ctx_.ui.SetSelectedRow(ctl::kUsersList, selected);
  return wxid;
}

}  // namespace quorvel
