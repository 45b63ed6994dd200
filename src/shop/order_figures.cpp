/*
 * Sums the daily totals in ddrhz into order counts, for one day through a statement kept for reuse
 * or for all time through separate queries. A day without orders gives 0, as each sum over no rows
 * is turned from NULL into 0.
 */
#include "shop/order_figures.h"

#include <string>
#include <vector>

#include "platform/code_page.h"
#include "shop/orders.h"
#include "storage/sqlite_db.h"

namespace quorvel {

OrderDayReader::OrderDayReader(SqliteDB& db, DbError& failure)
    : counts_(db,
              "SELECT ifnull(sum(bs),0),ifnull(sum(CASE WHEN zt=?3 THEN bs END),0),"
              "ifnull(sum(CASE WHEN zt=?4 THEN bs END),0),ifnull(sum(CASE WHEN zt=?5 THEN bs END),0) FROM ddrhz "
              "WHERE rq>=?1 AND rq<?2",
              failure) {
  // The first two parameters belong to the day, so the statuses take 3 to 5. Their order here must
  // match the columns that Read takes as completed, failed and in progress.
  int index = 3;
  for (const char* status : {kOrderCompleted, kOrderFailed, kOrderInProgress})
    counts_.Bind(index++, GbkToUtf8Lossy(status));
}

bool OrderDayReader::Read(const LocalDateTime& date, OrderFigures& figures) {
  counts_.BindDay(date);
  std::vector<int64_t> counts;
  if (!counts_.Row(counts)) return false;
  figures.orders = counts[0];
  figures.completed = counts[1];
  figures.failed = counts[2];
  figures.inProgress = counts[3];
  return true;
}

bool ReadOrdersAllTime(SqliteDB& db, OrderFigures& f, DbError& failure) {
  const std::string byStatus = "SELECT ifnull(sum(bs),0) FROM ddrhz WHERE zt=?1";
  // Stops at the first query that fails, so the figures may then be filled only in part.
  return ReadTotal(db, "SELECT ifnull(sum(bs),0) FROM ddrhz", "", f.orders, failure) &&
         ReadTotal(db, byStatus, kOrderCompleted, f.completed, failure) &&
         ReadTotal(db, byStatus, kOrderFailed, f.failed, failure) &&
         ReadTotal(db, byStatus, kOrderInProgress, f.inProgress, failure);
}

}  // namespace quorvel
