#include "shop/overdue_orders.h"

#include <atomic>
#include <mutex>

#include "host/host_api.h"
#include "notices/admin_notices.h"
#include "shop/orders.h"
#include "storage/database.h"
#include "settings/settings.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"

namespace quorvel {
namespace {

// The day of the last notice, or 0 while the plug-in is not enabled.
std::atomic<int> watchedDay{0};
// Orders grow overdue as time passes, not only at a new day: the count is
// taken again at the first event this many seconds after the last one.
constexpr int64_t kCheckEverySeconds = 300;
std::atomic<int64_t> nextCheck{0};
// The day the operator was last told of overdue orders.
std::atomic<int> toldDay{0};

int DayNumber(const LocalDateTime& t) { return t.year * 10000 + t.month * 100 + t.day; }

std::string LogLine(int64_t count, int hours) {
  return "插件例子消息 | 有" + std::to_string(count) + "个订单进行中已超过" + std::to_string(hours) +
         "小时，请在订单列表中处理";
}

// The oldest of the overdue orders, for the operator's notice.
DbResult FindOldestOverdueOrder(const LocalDateTime& now, int hours, OrderRow& oldest) {
  const OrderCondition c = OverdueOrdersCondition(now, hours);
  SqliteDataset ds;
  if (!ds.Open("SELECT 邀请码,订单名称,时间 FROM 订单列表 WHERE " + c.where +
                   " ORDER BY time_text_seconds(时间),rowid LIMIT 1",
               PluginDb(), c.params) ||
      !ds.Next() || !ds.ReadField(1, oldest.code) || !ds.ReadField(2, oldest.name) || !ds.ReadField(3, oldest.time))
    return ds.Failed() ? ds.Failure() : UnexplainedError();
  return {};
}

// Told when the count rises above 0, again on another day while it stays
// there, and once when it is back to 0. `logged`: the log has its line.
void TellOperator(int64_t count, int hours, const LocalDateTime& now, bool logged) {
  if (count == 0) {
    if (!ProblemIsOn(Problem::OverdueOrders)) return;
    const std::string cleared = "超时订单已处理完，现在没有进行中超过" + std::to_string(hours) + "小时的订单";
    if (ProblemClears(Problem::OverdueOrders, cleared + "。")) Host().AppendLogs("插件例子消息 | " + cleared);
    return;
  }
  const int today = DayNumber(now);
  if (ProblemIsOn(Problem::OverdueOrders) && toldDay.load() == today) return;
  OrderRow oldest;
  if (!FindOldestOverdueOrder(now, hours, oldest)) return;  // told at the next check
  toldDay = today;
  const bool told = ProblemGoesOn(Problem::OverdueOrders,
                "有" + std::to_string(count) + "个订单进行中已超过" + std::to_string(hours) + "小时\r最早的一个：邀请码" +
                    oldest.code + "，商品" + oldest.name + "，下单时间" + oldest.time +
                    "\r请在管理窗口订单列表的“超时订单”中查看，手动完成或手动退款。");
  if (told && !logged) Host().AppendLogs(LogLine(count, hours));
}

std::string Notice(const LocalDateTime& now) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  const int hours = OrderTimeoutHours();
  int64_t count = 0;
  const DbResult counted = CountOverdueOrders(now, hours, count);
  if (!counted)
    return "插件例子消息 | 超时订单检查未完成，数据库不可读 原因：" + DbErrorLogText(counted.failure);
  nextCheck = LocalSeconds(now) + kCheckEverySeconds;
  TellOperator(count, hours, now, true);
  return count == 0 ? "" : LogLine(count, hours);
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
  // Counted through the index on (状态,时间), which holds all it needs: the
  // orders in progress are read and no other, and no row of the table.
  const OrderCondition c{"状态=? AND time_text_seconds(时间)<?",
                         {std::string(kOrderInProgress), LocalSeconds(now) - int64_t{hours} * 3600}};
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

void CheckOverdueOrders(const LocalDateTime& now) {
  const int64_t seconds = LocalSeconds(now);
  int64_t due = nextCheck.load();
  if (watchedDay.load() == 0 || seconds < due || !nextCheck.compare_exchange_strong(due, seconds + kCheckEverySeconds))
    return;
  // Only the operator is told of it, and only when notices are on.
  if (!AdminNoticesOn()) return;
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  const int hours = OrderTimeoutHours();
  int64_t count = 0;
  if (!CountOverdueOrders(now, hours, count)) return;  // the database's own notice tells of it
  TellOperator(count, hours, now, false);
}

void EndOverdueOrdersNotices() {
  watchedDay = 0;
  nextCheck = 0;
}

}  // namespace quorvel
