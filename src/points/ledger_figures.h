#pragma once
// The ledger's share of the shop's figures: money received by transfer,
// card-key points, points charged for orders and refunded, over one day or
// all time; and what the users hold. Read under PluginLock(); each reader
// notes its first failure in the caller's `failure`.
#include <cstdint>

#include "platform/clock.h"
#include "storage/db_error.h"
#include "storage/integer_row_statement.h"

namespace quorvel {

class SqliteDB;

struct LedgerFigures {
  int64_t transferFen = 0;  // money received by transfer, in fen (0.01 yuan)
  int64_t cardKeyPoints = 0;
  int64_t charged = 0, refunded = 0;  // points, both counted positive
};

// One day's figures: the rows whose time text starts with the day's date,
// read from the ledger's daily totals (ledger_totals.h). One statement, run
// again for each day.
class LedgerDayReader {
 public:
  LedgerDayReader(SqliteDB& db, DbError& failure);
  bool Read(const LocalDateTime& date, LedgerFigures& figures);

 private:
  IntegerRowStatement sums_;
};

// All time, kind by kind, from the daily totals.
bool ReadLedgerAllTime(SqliteDB& db, LedgerFigures& figures, DbError& failure);

// The users (rows of yhxx) and the points they hold, each balance counted as
// chat reads it, full-width or past the 32-bit range as well.
bool ReadPointsHeld(SqliteDB& db, int64_t& users, int64_t& pointsHeld, DbError& failure);

}  // namespace quorvel
