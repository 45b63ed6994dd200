/*
 * Maintains ddrhz, the number of orders for each day and status, and can compare it with the
 * orders or rebuild it from them. Triggers adjust the counts as orders are added, changed or
 * removed. CountRows serves both the check and the refill, so the triggers must form the day and
 * status keys just as it does, or sound totals would appear to differ.
 */
#include "shop/order_totals.h"

#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "storage/utf8_statement.h"

namespace quorvel {
namespace {

// The primary key allows one row for each day and status. WITHOUT ROWID stores the rows in that
// order, so a range of days lies together.
const char kTable[] =
    "CREATE TABLE IF NOT EXISTS ddrhz(rq TEXT NOT NULL,zt NOT NULL,bs INTEGER NOT NULL DEFAULT 0,"
    "PRIMARY KEY(rq,zt)) WITHOUT ROWID";

// Must be the names that the CREATE TRIGGER statements use.
const char* const kTriggers[3] = {"ddrhz_add", "ddrhz_change", "ddrhz_remove"};

// As the ledger's (ledger_totals.cpp): the row of the day and status made
// first when missing, never through a conflict rule.
std::string Apply(const std::string& side, const char* sign) {
  // A missing status is counted under '': zt refuses NULL, and a comparison with NULL would match
  // no row.
  const std::string day = DayKeySql(side + ".时间"), status = "ifnull(" + side + ".状态,'')";
  const std::string where = " WHERE rq=" + day + " AND zt=" + status;
  std::string sql;
  if (sign[0] == '+')
    sql += "INSERT INTO ddrhz(rq,zt) SELECT " + day + "," + status + " WHERE NOT EXISTS(SELECT 1 FROM ddrhz" + where +
           ");";
  return sql + "UPDATE ddrhz SET bs=bs" + sign + "1" + where + ";";
}

// A change takes 1 from the old day and status and adds 1 to the new; when both are the same, the
// two cancel out. Updates to other columns, such as the price, do not fire it.
std::vector<std::string> Triggers() {
  return {
      std::string("CREATE TRIGGER IF NOT EXISTS ddrhz_add AFTER INSERT ON 订单列表 BEGIN ") + Apply("new", "+") +
          " END",
      std::string("CREATE TRIGGER IF NOT EXISTS ddrhz_change AFTER UPDATE OF 状态,时间 ON 订单列表 BEGIN ") +
          Apply("old", "-") + Apply("new", "+") + " END",
      std::string("CREATE TRIGGER IF NOT EXISTS ddrhz_remove AFTER DELETE ON 订单列表 BEGIN ") + Apply("old", "-") +
          " END",
  };
}

// The orders by day and status, one pass in table order.
DbResult CountRows(SqliteDB& db, DayTotals& counts) {
  // The two "0" expressions leave the other figures of DayTotals at zero, as ReadKept does, so
  // only the row counts can differ.
  return CountByDay(db, "订单列表", "时间", "ifnull(状态,'')", "0", "0", counts);
}

DbResult ReadKept(SqliteDB& db, DayTotals& counts) {
  // The triggers leave a row at 0 when the last order leaves its day and status. A count from the
  // orders has no such entry, so these rows are left out.
  Utf8Statement kept(db, "SELECT rq,zt,bs FROM ddrhz WHERE bs<>0");
  while (kept.Ok() && kept.Next()) counts.Add(kept.Text(0), kept.Text(1), kept.Integer(2), 0, 0);
  return kept.Failure().Failed() ? DbResult(kept.Failure()) : DbResult();
}

// Counts before deleting, so a failed read leaves the old totals in place. No transaction is
// opened here: undoing the deletion after a failed insert is up to the caller.
DbResult Fill(SqliteDB& db) {
  DayTotals counts;
  DbResult done = CountRows(db, counts);
  if (done) done = db.Execute("DELETE FROM ddrhz");
  if (!done) return done;
  Utf8Statement insert(db, "INSERT INTO ddrhz(rq,zt,bs) VALUES(?,?,?)");
  for (const auto& entry : counts.ByKey()) {
    if (!insert.Ok()) break;
    insert.BindText(1, entry.second.day);
    insert.BindText(2, entry.second.key);
    // Bound as text; the INTEGER column turns it back into a number.
    insert.BindText(3, std::to_string(entry.second.rows));
    insert.Next();
    insert.Rewind();
  }
  return insert.Failure().Failed() ? DbResult(insert.Failure()) : DbResult();
}

const SummaryTable& Summary() {
  // Every order wrote a random page of the index by time; the index by status
  // stays for the lists and the overdue count.
  static const SummaryTable summary{
      "订单列表", "ddrhz", {kTriggers[0], kTriggers[1], kTriggers[2]}, OrderTotalsCreate(), Fill, {"idx_order_time"}};
  return summary;
}

}  // namespace

std::vector<std::string> OrderTotalsCreate() {
  std::vector<std::string> statements = {kTable};
  for (std::string& trigger : Triggers()) statements.push_back(std::move(trigger));
  return statements;
}

DbResult AddOrderTotals(SqliteDB& db) { return AddSummary(db, Summary()); }

bool ManyOrdersOfStatus(SqliteDB& db, const std::string& status) {
  SqliteDataset ds;
  int64_t many = 0;
  // Multiplying by ten avoids a fraction: 11 of 100 orders gives 110 > 100, many, while 10 of 100
  // gives 100 > 100, not many. Without orders it is 0 > 0, false.
  return ds.Open("SELECT ifnull(sum(CASE WHEN zt=? THEN bs END),0)*10>ifnull(sum(bs),0) FROM ddrhz", db, {status}) &&
         ds.Next() && ds.ReadField(1, many) && many != 0;
}

TotalsCheck CheckOrderTotals(SqliteDB& db) {
  TotalsCheck check;
  DayTotals counted, kept;
  DbResult read = CountRows(db, counted);
  if (read) read = ReadKept(db, kept);
  if (!read) {
    check.failure = read.failure;
    return check;
  }
  check.checked = true;
  check.differing = counted.Differing(kept);
  return check;
}

DbResult RecountOrderTotals(SqliteDB& db) { return RecountSummary(db, Summary()); }

}  // namespace quorvel
