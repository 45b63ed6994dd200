#include "shop/order_totals.h"

#include <string_view>
#include <unordered_map>

#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"
#include "storage/utf8_statement.h"

namespace quorvel {
namespace {

const char kTable[] =
    "CREATE TABLE IF NOT EXISTS ddrhz(rq TEXT NOT NULL,zt NOT NULL,bs INTEGER NOT NULL DEFAULT 0,"
    "PRIMARY KEY(rq,zt)) WITHOUT ROWID";

const char* const kTriggers[3] = {"ddrhz_add", "ddrhz_change", "ddrhz_remove"};

// As the ledger's (ledger_totals.cpp): the row of the day and status made
// first when missing, never through a conflict rule.
std::string Apply(const std::string& side, const char* sign) {
  const std::string day = DayKeySql(side + ".时间"), status = "ifnull(" + side + ".状态,'')";
  const std::string where = " WHERE rq=" + day + " AND zt=" + status;
  std::string sql;
  if (sign[0] == '+')
    sql += "INSERT INTO ddrhz(rq,zt) SELECT " + day + "," + status + " WHERE NOT EXISTS(SELECT 1 FROM ddrhz" + where +
           ");";
  return sql + "UPDATE ddrhz SET bs=bs" + sign + "1" + where + ";";
}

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

// Orders by day and status ("day\0status"), UTF-8, with the day and status
// kept apart for the rows to be written.
struct Count {
  std::string day, status;
  int64_t orders = 0;
};
using CountsByKey = std::unordered_map<std::string, Count>;

// `key`: one buffer for every row's key (never a thread_local, which would
// keep the library loaded after the host unloads it).
void Add(CountsByKey& counts, std::string& key, std::string_view day, std::string_view status, int64_t orders) {
  key.assign(day);
  key += '\0';
  key += status;
  auto it = counts.find(key);
  if (it == counts.end()) it = counts.emplace(key, Count{std::string(day), std::string(status)}).first;
  it->second.orders += orders;
}

// One pass over the orders in table order, counted here: grouped by SQL they
// would be sorted first.
DbResult CountRows(SqliteDB& db, CountsByKey& counts) {
  Utf8Statement rows(db, "SELECT " + DayKeySql("时间") + ",ifnull(状态,'') FROM 订单列表");
  std::string key;
  while (rows.Ok() && rows.Next()) Add(counts, key, rows.Text(0), rows.Text(1), 1);
  return rows.Failure().Failed() ? DbResult(rows.Failure()) : DbResult();
}

DbResult ReadKept(SqliteDB& db, CountsByKey& counts) {
  Utf8Statement kept(db, "SELECT rq,zt,bs FROM ddrhz WHERE bs<>0");
  std::string key;
  while (kept.Ok() && kept.Next()) Add(counts, key, kept.Text(0), kept.Text(1), kept.Integer(2));
  return kept.Failure().Failed() ? DbResult(kept.Failure()) : DbResult();
}

Lookup FindTotals(SqliteDB& db) {
  SqliteDataset ds;
  if (!ds.Open("SELECT count(*) FROM sqlite_master WHERE (type='table' AND name='ddrhz') OR "
               "(type='trigger' AND tbl_name='订单列表' AND name IN (?,?,?))",
               db, {std::string(kTriggers[0]), std::string(kTriggers[1]), std::string(kTriggers[2])}))
    return Lookup(ds.Failure());
  if (!ds.Next()) return Lookup(ds.Failure());
  int64_t found = 0;
  if (!ds.ReadField(1, found)) return Lookup(ds.Failure());
  return found == 4 ? Lookup(Lookup::Found) : Lookup(Lookup::Missing);
}

DbResult Fill(SqliteDB& db) {
  CountsByKey counts;
  DbResult done = CountRows(db, counts);
  if (done) done = db.Execute("DELETE FROM ddrhz");
  if (!done) return done;
  Utf8Statement insert(db, "INSERT INTO ddrhz(rq,zt,bs) VALUES(?,?,?)");
  for (const auto& entry : counts) {
    if (!insert.Ok()) break;
    insert.BindText(1, entry.second.day);
    insert.BindText(2, entry.second.status);
    insert.BindText(3, std::to_string(entry.second.orders));
    insert.Next();
    insert.Rewind();
  }
  return insert.Failure().Failed() ? DbResult(insert.Failure()) : DbResult();
}

}  // namespace

std::vector<std::string> OrderTotalsCreate() {
  std::vector<std::string> statements = {kTable};
  for (std::string& trigger : Triggers()) statements.push_back(std::move(trigger));
  return statements;
}

DbResult AddOrderTotals(SqliteDB& db) {
  const Lookup orders = FindTable(db, "订单列表");
  if (orders != Lookup::Found) return orders == Lookup::Failed ? DbResult(orders.failure) : DbResult();
  const Lookup totals = FindTotals(db);
  if (totals != Lookup::Missing) return totals == Lookup::Failed ? DbResult(totals.failure) : DbResult();
  Transaction tx(db);
  if (!tx.Active()) return tx.Failure();
  // Triggers left from before are made again as they are now.
  DbResult done;
  for (const char* trigger : kTriggers) {
    if (done) done = db.Execute(std::string("DROP TRIGGER IF EXISTS ") + trigger);
  }
  for (const std::string& statement : OrderTotalsCreate()) {
    if (done) done = db.Execute(statement);
  }
  if (done) done = Fill(db);
  // Every order wrote a random page of it; the index by status stays for the
  // lists and the overdue count.
  if (done) done = db.Execute("DROP INDEX IF EXISTS idx_order_time");
  return done ? tx.Commit() : done;
}

bool ManyOrdersOfStatus(SqliteDB& db, const std::string& status) {
  SqliteDataset ds;
  int64_t many = 0;
  return ds.Open("SELECT ifnull(sum(CASE WHEN zt=? THEN bs END),0)*10>ifnull(sum(bs),0) FROM ddrhz", db, {status}) &&
         ds.Next() && ds.ReadField(1, many) && many != 0;
}

TotalsCheck CheckOrderTotals(SqliteDB& db) {
  TotalsCheck check;
  CountsByKey counted, kept;
  DbResult read = CountRows(db, counted);
  if (read) read = ReadKept(db, kept);
  if (!read) {
    check.failure = read.failure;
    return check;
  }
  check.checked = true;
  for (const auto& [key, count] : counted) {
    auto it = kept.find(key);
    if (it == kept.end() || it->second.orders != count.orders) ++check.differing;
  }
  for (const auto& entry : kept) check.differing += counted.count(entry.first) == 0;
  return check;
}

DbResult RecountOrderTotals(SqliteDB& db) {
  Transaction tx(db);
  if (!tx.Active()) return tx.Failure();
  const DbResult done = Fill(db);
  return done ? tx.Commit() : done;
}

}  // namespace quorvel
