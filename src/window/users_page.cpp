#include "window/users_page.h"

#include "points/points_book.h"
#include "storage/database.h"
#include "storage/transaction.h"
#include "window/table_rows.h"

namespace quorvel {
namespace {

const char kList[] = "超级列表框_用户";
constexpr int kWxidColumn = 1;
constexpr size_t kColumns = 6;

// Column "备注" stays empty: the table has nothing for it.
ListRead ReadUsers() { return ReadListRows("SELECT wxid,name,jf,zt FROM yhxx ORDER BY rowid", {}, 4); }

}  // namespace

void UsersPage::Fill() { ShowListRead(ctx_.ui, kList, ReadUsers()); }

void UsersPage::OnMenu(const std::string& item) {
  if (item == "刷新用户") Refresh();
  else if (item == "删除用户") Delete();
}

void UsersPage::Refresh() {
  if (ctx_.ui.SelectedRow(kList) >= 0) Fill();
}

void UsersPage::Delete() {
  std::optional<ListRow> user = SelectedListRow(ctx_.ui, kList, kColumns);
  if (!user) {
    ctx_.ui.ShowMessage(kNoticeTitle, "请选择要删除的用户。", MessageButtons::Ok);
    return;
  }
  if (!ctx_.ui.ShowMessage(kNoticeTitle, "确定要删除选定用户吗？", MessageButtons::OkCancel)) return;
  // The ledger books the balance taken to 0 before the rows go.
  RefillList(
      ctx_.ui, kList, "删除用户失败，用户未删除：",
      [&] {
        // A transaction of our own around the deletion's, so SQLite's reason
        // is still there to be read when it fails.
        Transaction tx(PluginDb());
        if (!tx.Active()) return OperatorFailureReason();
        if (!DeleteUser((*user)[kWxidColumn]).Done() || !tx.Commit()) return OperatorFailureReason();
        return std::string();
      },
      ReadUsers);
}

}  // namespace quorvel
