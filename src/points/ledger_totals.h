#pragma once
// The ledger's daily totals (jfrhz): for each day and kind, how many rows,
// their changes added up and, for transfers, the money in fen. Triggers on
// jfmx keep them in the statement that writes, changes or removes a ledger
// row, whoever writes it, so they are never apart from the ledger, not even
// after a crash; 经营统计 reads them instead of every row. The day is the
// date a row's time text starts with ("2024年3月5日"); a row without one is
// counted under "" (all time only).
#include <cstdint>
#include <string>
#include <vector>

#include "storage/database_schema.h"
#include "storage/db_error.h"

namespace quorvel {

class SqliteDB;

// A new file's statements: the table and its triggers.
std::vector<std::string> LedgerTotalsCreate();

// An existing file's step: a ledger without its totals (a file from before
// them, or one whose triggers another program dropped) gets them, counted
// from its rows, in one transaction; the figures' indexes they replace go.
DbResult AddLedgerTotals(SqliteDB& db);

// The day key of a time text, and the fen of a transfer's reference, as SQL
// over a column: the triggers, the first count and the check use the same.
std::string DayKeySql(const std::string& column);
std::string TransferFenSql(const std::string& column);

// The totals counted again from the rows, against those kept: the days and
// kinds where they differ (0 when they agree). Under PluginLock().
struct [[nodiscard]] TotalsCheck {
  bool checked = false;
  DbError failure;
  int64_t differing = 0;
};
TotalsCheck CheckLedgerTotals(SqliteDB& db);

// The totals counted again from the rows in one transaction, for a check
// that found them apart.
DbResult RecountLedgerTotals(SqliteDB& db);

}  // namespace quorvel
