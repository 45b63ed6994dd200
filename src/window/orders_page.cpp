#include "window/orders_page.h"

#include "platform/clock.h"
#include "shop/overdue_orders.h"
#include "storage/settings.h"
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
  if (index < 0 || index > 4) return;
  std::string sql = kSelect;
  SqlParams params;
  if (index > 0 && index < 4) {
    sql += " WHERE 状态=?";
    params.emplace_back(std::string(kStatuses[index - 1]));
  }
  Controls& ui = ctx_.ui;
  // A statement that cannot run leaves the list as it is, and says why.
  ctx_.workers.Start([&ui, index, sql, params]() mutable {
    if (index == 4) {
      // "超时订单": by the hours the file holds now, read here, off the window's thread.
      OrderCondition overdue = OverdueOrdersCondition(NowLocal(), OrderTimeoutHours());
      sql += " WHERE " + overdue.where;
      params = std::move(overdue.params);
    }
    PostListRead(ui, kList, ReadListRows(sql + " ORDER BY rowid", params, kColumnsRead));
  });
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
  ListRows rows;
  bool more = false;
  if (part.empty()) {
    QueryListRows(std::string(kSelect) + " ORDER BY rowid", {}, kColumnsRead, rows);
  } else {
    FindListRows(std::string(kSelect) +
                     " WHERE 邀请码 LIKE ?1 ESCAPE '\\' OR 微信id LIKE ?1 ESCAPE '\\' OR 微信昵称 LIKE ?1 ESCAPE "
                     "'\\' ORDER BY rowid",
                 part, kColumnsRead, rows, more);
  }
  const bool none = rows.empty() && !part.empty();
  ctx_.ui.SetRows(kList, std::move(rows));
  ctx_.ui.SetComboIndex(kStatusBox, 0);
  if (none) {
    ctx_.ui.ShowMessage(kNoticeTitle, "没有找到邀请码、微信id或昵称含有“" + part + "”的订单。", MessageButtons::Ok);
  }
  if (more) ctx_.ui.ShowMessage(kNoticeTitle, TooManyFound("订单"), MessageButtons::Ok);
}

}  // namespace quorvel
