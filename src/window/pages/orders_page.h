#pragma once
// Page 4, "订单列表": the orders, all or of one status, and the operator's
// end of an order that stays in progress.
#include <string>

#include "shop/results/settlement.h"
#include "window/pages/page_context.h"
#include "window/pages/table_rows.h"

namespace quorvel {

class OrdersPage {
 public:
  explicit OrdersPage(PageContext& context) : ctx_(context) {}

  // Every time the page is shown, whatever the status box shows. False when
  // the orders could not be read (the list as it was, the operator told).
  bool ListAll();
  // An item chosen in "组合框_订单状态": on a worker thread.
  void Filter(int index);
  // An item of "订单菜单": "查找订单" or "显示全部".
  void OnMenu(const std::string& item);
  // Only the orders whose invitation code, wxid or nickname holds the typed part.
  void Search();
  // "手动完成" or "手动退款" on the selected row: that very order, after the
  // operator confirms. The wxid of the user whose order changed, or "".
  std::string SettleSelected(ByHand action);

 private:
  // The list as it is filled now (a search, or the status box's item), read
  // again after an order changed.
  ListRead ReadShownOrders() const;

  PageContext& ctx_;
  std::string search_;  // the part the list was last searched for; "" when none
  int shownStatus_ = 0;  // the status box's item the list was last filled by
};

}  // namespace quorvel
