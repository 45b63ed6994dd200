#include "shop/overdue_orders.h"

#include <atomic>
#include <mutex>

#include "shop/orders.h"
#include "storage/database.h"
#include "settings/settings.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"

namespace quorvel {
namespace {

// The day of the last notice, or 0 while the plug-in is not enabled.
std::atomic<int> watchedDay{0};

int DayNumber(const LocalDateTime& t) { return t.year * 10000 + t.month * 100 + t.day; }

std::string Notice(const LocalDateTime& now) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  const int hours = OrderTimeoutHours();
  int64_t count = 0;
  const DbResult counted = CountOverdueOrders(now, hours, count);
  if (!counted)
    return "插件例子消息 | 超时订单检查未完成，数据库不可读 原因：" + DbErrorLogText(counted.failure);
  if (count == 0) return "";
  return "插件例子消息 | 有" + std::to_string(count) + "个订单进行中已超过" + std::to_string(hours) +
         "小时，请在订单列表中处理";
}

}  // namespace

OrderCondition OverdueOrdersCondition(const LocalDateTime& now, int hours) {
  // The unary plus keeps the index on (状态,时间) out: a scan in rowid order
  // lists a million orders in progress in a fraction of a second, where the
  // index's jumps about the table and the sort by rowid took over a second.
  return {"+状态=? AND time_text_seconds(时间)<?",
          {std::string(kOrderInProgress), LocalSeconds(now) - int64_t{hours} * 3600}};
}

ListQuery OverdueOrdersList(const LocalDateTime& now, int hours) {
  OrderCondition c = OverdueOrdersCondition(now, hours);
  return OrdersListWhere(c.where, std::move(c.params));
}

DbResult CountOverdueOrders(const LocalDateTime& now, int hours, int64_t& count) {
  const OrderCondition c = OverdueOrdersCondition(now, hours);
  SqliteDataset ds;
  if (!ds.Open("SELECT count(*) FROM 订单列表 WHERE " + c.where, PluginDb(), c.params) || !ds.Next() ||
      !ds.ReadField(1, count))
    return ds.Failed() ? ds.Failure() : UnexplainedError();
  return {};
}

DbResult OldestOverdueOrders(const LocalDateTime& now, int hours, size_t limit, std::vector<StoredOrder>& orders,
                             int64_t& total) {
  const DbResult counted = CountOverdueOrders(now, hours, total);
  if (!counted) return counted;
  const OrderCondition c = OverdueOrdersCondition(now, hours);
  return OrdersWhere(c.where, c.params, "time_text_seconds(时间),rowid", limit, orders);
}

std::string OverdueOrdersNoticeAtEnable(const LocalDateTime& now) {
  watchedDay = DayNumber(now);
  return Notice(now);
}

std::string OverdueOrdersNoticeOnNewDay(const LocalDateTime& now) {
  const int today = DayNumber(now);
  int last = watchedDay.load();
  // The one event that moves the day on gives its line; the others see it moved.
  if (last == 0 || last == today || !watchedDay.compare_exchange_strong(last, today)) return "";
  return Notice(now);
}

void EndOverdueOrdersNotices() { watchedDay = 0; }

}  // namespace quorvel
