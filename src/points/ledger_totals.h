#pragma once
// The ledger's daily totals (jfrhz): for each day and kind, how many rows,
// their changes added up and, for transfers, the money in fen. Triggers on
// jfmx keep them in the statement that writes, changes or removes a ledger
// row, whoever writes it, so they are never apart from the ledger, not even
// after a crash; 经营统计 reads them instead of every row. The day is the
// date a row's time text starts with ("2024年3月5日"); a row without one is
// counted under "" (all time only).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

// Totals by day and a second key (a kind, a status), as counted from rows or
// read from a summary: rows, points and fen for each.
class DayTotals {
 public:
  struct Sums {
    std::string day, key;  // UTF-8
    int64_t rows = 0, points = 0, fen = 0;
    bool operator==(const Sums& o) const { return rows == o.rows && points == o.points && fen == o.fen; }
  };
  void Add(std::string_view day, std::string_view key, int64_t rows, int64_t points, int64_t fen);
  const std::unordered_map<std::string, Sums>& ByKey() const { return sums_; }
  // The days and keys where the two differ, either missing one counting.
  int64_t Differing(const DayTotals& other) const;

 private:
  std::unordered_map<std::string, Sums> sums_;
  // One buffer for every row's key (never a thread_local, which would keep
  // the library loaded after the host unloads it).
  std::string key_;
  // The last days and keys added to: rows in table order come day by day,
  // and a few comparisons cost less than hashing each row's key.
  Sums* recent_[4] = {};
  size_t nextRecent_ = 0;
};

// One pass over `table` in table order, each row counted under the day key
// of its `timeColumn` and `keySql`, with `pointsSql` and `fenSql` added up
// (SQL over its columns). Grouped by SQL the rows would be sorted first,
// seconds for millions of them; the day key is taken from the text here, as
// an SQL expression over every row would cost more than reading them.
DbResult CountByDay(SqliteDB& db, const std::string& table, const std::string& timeColumn, const std::string& keySql,
                    const std::string& pointsSql, const std::string& fenSql, DayTotals& totals);

// The day key of a time text as DayKeySql gives it: the text through its
// first 日, "" without one or when the value is not a text. SQLite counts
// characters where this counts bytes, which is the same for every text but a
// malformed one (a NUL, a continuation byte where no character began): for
// those, nothing, and the key is SQLite's.
std::optional<std::string_view> DayKeyOf(bool isText, std::string_view utf8);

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
