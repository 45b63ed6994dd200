#include "window/orders_page.h"

#include "text/gbk_text.h"
#include "window/list_search.h"
#include "window/table_rows.h"

namespace quorvel {
namespace {

const char kList[] = "超级列表框_订单";
const char kSelect[] = "SELECT 微信id,微信昵称,订单名称,订单价格,邀请码,状态,时间 FROM 订单列表";
constexpr int kColumnsRead = 7;
// Items 1 to 3 of the status box.
const char* const kStatuses[] = {"进行中", "已完成", "已失败"};
const char kStatusBox[] = "组合框_订单状态";

}  // namespace

void OrdersPage::ListAll() {
  ShowListRead(ctx_.ui, kList, ReadListRows(std::string(kSelect) + " ORDER BY rowid", {}, kColumnsRead));
}

void OrdersPage::Filter(int index) {
  if (index < 0 || index > 3) return;
  std::string sql = kSelect;
  SqlParams params;
  if (index > 0) {
    sql += " WHERE 状态=?";
    params.emplace_back(std::string(kStatuses[index - 1]));
  }
  sql += " ORDER BY rowid";
  Controls& ui = ctx_.ui;
  // A statement that cannot run leaves the list as it is, and says why.
  ctx_.workers.Start([&ui, sql, params] { PostListRead(ui, kList, ReadListRows(sql, params, kColumnsRead)); });
}

void OrdersPage::OnMenu(const std::string& item) {
  if (item == "查找订单") {
    Search();
  } else if (item == "显示全部") {
    ListAll();
    ctx_.ui.SetComboIndex(kStatusBox, 0);
  }
}

// A search covers orders of every status; the status box says so, rather than
// keep naming a status the list no longer applies.
void OrdersPage::Search() {
  std::optional<std::string> typed =
      ctx_.ui.AskInput("查找订单", "请输入邀请码、微信id或昵称的一部分（英文字母不分大小写）：", "");
  if (!typed) return;
  const std::string part = TrimTypedText(*typed);
  ListRead read;
  bool more = false;
  if (part.empty()) {
    read = ReadListRows(std::string(kSelect) + " ORDER BY rowid", {}, kColumnsRead);
  } else {
    ListRows found;
    read.ok = FindListRows(std::string(kSelect) +
                               " WHERE 邀请码 LIKE ?1 ESCAPE '\\' OR 微信id LIKE ?1 ESCAPE '\\' OR 微信昵称 LIKE ?1 "
                               "ESCAPE '\\' ORDER BY rowid",
                           part, kColumnsRead, found, more, &read.error);
    read.rows = std::move(found);
  }
  // A search that could not run has not looked: "not found" would be a false
  // answer, so the list and the status box stay as they were.
  if (!read.ok) {
    ShowListRead(ctx_.ui, kList, std::move(read));
    return;
  }
  const bool none = read.rows.empty() && !part.empty();
  ctx_.ui.SetRows(kList, std::move(read.rows));
  ctx_.ui.SetComboIndex(kStatusBox, 0);
  if (none) {
    ctx_.ui.ShowMessage(kNoticeTitle, "没有找到邀请码、微信id或昵称含有“" + part + "”的订单。", MessageButtons::Ok);
  }
  if (more) ctx_.ui.ShowMessage(kNoticeTitle, TooManyFound("订单"), MessageButtons::Ok);
}

}  // namespace quorvel
