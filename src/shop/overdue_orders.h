#pragma once
// The orders in progress for longer than the operator allows (cfg.ini
// "订单超时小时"): what the orders page lists as "超时订单", and the line the
// host's log gets at enable and on each new day when there are any. An order's
// age is read from its 时间 as TimeText wrote it; a time that cannot be read
// makes no order overdue.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "storage/db_error.h"
#include "storage/list_query.h"
#include "storage/sql_value.h"
#include "shop/orders.h"

namespace quorvel {

// A condition on 订单列表, to follow WHERE, and its parameters.
struct OrderCondition {
  std::string where;
  SqlParams params;
};

// The orders in progress taken more than `hours` before `now`; one taken
// exactly `hours` before is not yet overdue.
OrderCondition OverdueOrdersCondition(const LocalDateTime& now, int hours);

// The orders list of those orders. "超时订单" goes by the hours the settings
// file holds now and by the clock: read it off the window's thread where it can be.
ListQuery OverdueOrdersList(const LocalDateTime& now, int hours);

// How many there are, with PluginLock() held; the failure when they could not
// be counted (no database, a file held by another program).
DbResult CountOverdueOrders(const LocalDateTime& now, int hours, int64_t& count);

// The first `limit` of them, the longest waiting first, and how many there
// are in all. With PluginLock() held.
DbResult OldestOverdueOrders(const LocalDateTime& now, int hours, size_t limit, std::vector<StoredOrder>& orders,
                             int64_t& total);

// The log line at enable and on the first event of each new local day, with
// the hours of the settings file: "" when no order is overdue, a line saying
// the check was not made when they could not be counted. Takes PluginLock().
// At enable the day is watched from then on; a new day gives its line once,
// however many events race to it; after the stop there is none until the
// next enable.
std::string OverdueOrdersNoticeAtEnable(const LocalDateTime& now);
std::string OverdueOrdersNoticeOnNewDay(const LocalDateTime& now);
void EndOverdueOrdersNotices();

// At the first event at least five minutes after the last count (at enable,
// a new day or here), while enabled and the operator's notices are on: the
// orders are counted again, and the operator told when they rose above 0, on
// another day while they stay there (the log then gets the line above), and
// when they are back to 0. Cheap between counts: no query.
void CheckOverdueOrders(const LocalDateTime& now);

}  // namespace quorvel
