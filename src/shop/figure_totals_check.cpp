/*
 * Compares the daily totals of the ledger and of the orders with the rows behind them, and counts
 * again whichever differ. Both comparisons must succeed before anything is rewritten, and one hold
 * of the lock covers checking and recounting.
 */
#include "shop/figure_totals_check.h"

#include <mutex>

#include "points/ledger_totals.h"
#include "shop/order_totals.h"
#include "storage/database.h"
#include "storage/sqlite_db.h"

namespace quorvel {

FigureTotalsReport CheckFigureTotals() {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  FigureTotalsReport report;
  SqliteDB& db = PluginDb();
  // A closed database gives a report that is neither checked nor failed, for which the log line is
  // empty.
  if (!db.IsOpen()) return report;
  const TotalsCheck ledger = CheckLedgerTotals(db);
  if (!ledger.checked) {
    report.failure = ledger.failure;
    return report;
  }
  const TotalsCheck orders = CheckOrderTotals(db);
  if (!orders.checked) {
    report.failure = orders.failure;
    return report;
  }
  report.checked = true;
  report.differing = ledger.differing + orders.differing;
  if (report.differing == 0) return report;
  // Starts as a success, so the orders are recounted even when the ledger agreed; a failed ledger
  // recount skips them.
  DbResult done;
  if (ledger.differing != 0) done = RecountLedgerTotals(db);
  if (done && orders.differing != 0) done = RecountOrderTotals(db);
  report.recounted = static_cast<bool>(done);
  if (!done) report.failure = done.failure;
  return report;
}

std::string FigureTotalsLogLine(const FigureTotalsReport& report) {
  if (!report.checked || report.differing == 0) return "";
  const std::string found =
      "插件例子消息 | 经营统计的日汇总与明细有" + std::to_string(report.differing) + "处不符，";
  if (report.recounted) return found + "已按积分明细和订单重新统计";
  return found + "重新统计未完成 原因：" + DbErrorLogText(report.failure) +
         "，请关闭正在使用tovu.db的其他程序后重新启用插件";
}

}  // namespace quorvel
