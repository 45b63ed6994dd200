#pragma once
// The orders' share of the shop's figures: how many were taken, completed,
// failed and are still in progress, over one day or all time. Read under
// PluginLock(); each reader notes its first failure in the caller's
// `failure`.
#include <cstdint>

#include "platform/clock.h"
#include "storage/db_error.h"
#include "storage/integer_row_statement.h"

namespace quorvel {

class SqliteDB;

struct OrderFigures {
  int64_t orders = 0, completed = 0, failed = 0, inProgress = 0;
};

// One day's orders: those whose time text starts with the day's date, read
// from the orders' daily totals (order_totals.h). One statement, run again
// for each day.
class OrderDayReader {
 public:
  OrderDayReader(SqliteDB& db, DbError& failure);
  bool Read(const LocalDateTime& date, OrderFigures& figures);

 private:
  IntegerRowStatement counts_;
};

// All time, status by status, from the daily totals.
bool ReadOrdersAllTime(SqliteDB& db, OrderFigures& figures, DbError& failure);

}  // namespace quorvel
