#pragma once
// Page 4, "订单列表": the orders, all or of one status, and the operator's
// end of an order that stays in progress.
#include <string>

#include "shop/results/settlement.h"
#include "window/pages/page.h"
#include "window/pages/page_context.h"
#include "window/pages/points_ledger_window.h"
#include "window/pages/statistics_window.h"
#include "window/pages/table_rows.h"

namespace quorvel {

class OrdersPage : public Page {
 public:
  OrdersPage(PageContext& context, PointsLedgerWindow& ledger, StatisticsWindow& statistics);

  static PageLayout Layout();
  // Every visit lists every order, whatever the status box shows.
  void Shown() override;

  // An item chosen in "组合框_订单状态".
  void Filter(int index);
  // The items of "订单菜单".
  // "查找订单": only the orders whose invitation code, wxid or nickname holds
  // the typed part.
  void Search();
  // "显示全部": every order, and the status box says so.
  void ShowAll();
  // "手动完成" and "手动退款" on the selected row: that very order, after the
  // operator confirms; an open ledger of its user then shows the change.
  void Complete();
  void Refund();
  // "经营统计".
  void ShowStatistics();

 private:
  // Lists every order; the status box is set to "全部订单" when asked and
  // the orders could be read (the list as it was, the operator told, if not).
  void ListAll(bool showAllInBox);
  void SettleSelected(ByHand action);
  // Settles the order the operator confirmed, on a worker, then shows how it went.
  void Settle(ByHand action, int64_t rowid, const std::string& wxid, const std::string& code, int selected);
  // The list as it is filled now (a search, or the status box's item), read
  // again after an order changed.
  static ListRead ReadShownOrders(const std::string& search, int shownStatus);

  PageContext& ctx_;
  PointsLedgerWindow& ledger_;
  StatisticsWindow& statistics_;
  std::string search_;  // the part the list was last searched for; "" when none
  int shownStatus_ = 0;  // the status box's item the list was last filled by
};

}  // namespace quorvel
