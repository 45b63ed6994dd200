#pragma once
// The orders: every statement on 订单列表 is here. Call with PluginLock()
// held.
#include <cstdint>
#include <string>
#include <vector>

#include "storage/db_error.h"
#include "storage/list_query.h"
#include "storage/sqlite_dataset.h"

namespace quorvel {

// An order's columns in table order ("" for NULL).
struct OrderRow {
  std::string wxid, nickname, name, price, code, status, time;  // 微信id .. 时间
};

// One order as stored, with the rowid that tells it from another order of
// the same code.
struct StoredOrder {
  int64_t rowid = 0;
  OrderRow row;
};

// The order statuses, as stored.
inline constexpr char kOrderInProgress[] = "进行中";
inline constexpr char kOrderCompleted[] = "已完成";
inline constexpr char kOrderFailed[] = "已失败";

// Codes are reused by the fulfilment accounts: the oldest order holding the
// code that is still in progress.
Lookup FindOrderInProgress(const std::string& code, StoredOrder& order);
// The latest order holding the code, whatever its status.
Lookup FindLatestOrder(const std::string& code, StoredOrder& order);
// That very order.
Lookup FindOrderById(int64_t rowid, StoredOrder& order);

// The orders holding the code, oldest first: the first `limit` of them, and
// how many there are in all.
DbResult OrdersWithCode(const std::string& code, size_t limit, std::vector<StoredOrder>& orders, int64_t& total);
// Those of them still in progress, oldest first, at most `limit`.
DbResult OrdersInProgressWithCode(const std::string& code, size_t limit, std::vector<StoredOrder>& orders);

// The orders `where` (made here in shop) picks, in `orderBy`'s order, at most
// `limit` of them.
DbResult OrdersWhere(const std::string& where, const SqlParams& params, const std::string& orderBy, size_t limit,
                     std::vector<StoredOrder>& orders);
// How many orders `where` picks.
DbResult CountOrdersWhere(const std::string& where, const SqlParams& params, int64_t& count);

DbResult SetOrderStatus(int64_t rowid, const char* status);

// A new order in progress, taken at `time` by the robot `robotWxid`.
DbResult AddOrder(const std::string& wxid, const std::string& nickname, const std::string& name,
              const std::string& price, const std::string& code, const std::string& time,
              const std::string& robotWxid);

// The robot that took the order; Missing for an order taken before orders
// kept their robot.
Lookup FindOrderRobot(const StoredOrder& order, std::string& robotWxid);

// How many orders of the product `name` (订单名称, the one link an order
// keeps to its product) are in progress.
DbResult CountOrdersInProgressOf(const std::string& name, int64_t& count);

// The orders list: 微信id, 微信昵称, 订单名称, 订单价格, 邀请码, 状态, 时间
// and last the rowid, the key of each row, in table order. Every order, those
// of one status, or the first `limit` whose code, wxid or nickname holds
// `part` (storage/like_pattern.h says how it matches).
ListQuery OrdersList();
ListQuery OrdersListOfStatus(const std::string& status);
ListQuery OrdersSearch(const std::string& part, size_t limit);
// Those a condition on 订单列表 (made here in shop) picks.
ListQuery OrdersListWhere(const std::string& where, SqlParams params);

}  // namespace quorvel
