#include "points/ledger_totals.h"

#include <string_view>
#include <unordered_map>

#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"
#include "storage/utf8_statement.h"

namespace quorvel {
namespace {

const char kTable[] =
    "CREATE TABLE IF NOT EXISTS jfrhz(rq TEXT NOT NULL,lx NOT NULL,bs INTEGER NOT NULL DEFAULT 0,"
    "bd INTEGER NOT NULL DEFAULT 0,fen INTEGER NOT NULL DEFAULT 0,PRIMARY KEY(rq,lx)) WITHOUT ROWID";

const char* const kTriggers[3] = {"jfrhz_add", "jfrhz_change", "jfrhz_remove"};

// The row of `side` ("new" or "old") taken into its day's totals (sign "+")
// or out of them ("-"). The row of the day and kind is made first when it is
// missing: a plain insert guarded by NOT EXISTS, so an outer INSERT OR
// REPLACE, whose conflict rule the trigger's statements take, never replaces
// it. A NULL change counts 0, as sum() skips it.
std::string Apply(const std::string& side, const char* sign) {
  const std::string day = DayKeySql(side + ".sj"), kind = "ifnull(" + side + ".lx,'')";
  const std::string where = " WHERE rq=" + day + " AND lx=" + kind + ";";
  std::string sql;
  if (sign[0] == '+')
    sql += "INSERT INTO jfrhz(rq,lx) SELECT " + day + "," + kind + " WHERE NOT EXISTS(SELECT 1 FROM jfrhz" +
           where.substr(0, where.size() - 1) + ");";
  return sql + "UPDATE jfrhz SET bs=bs" + sign + "1,bd=bd" + sign + "ifnull(CAST(" + side +
         ".bd AS INTEGER),0),fen=fen" + sign + TransferFenSql(side + ".gl") + where;
}

std::vector<std::string> Triggers() {
  return {
      std::string("CREATE TRIGGER IF NOT EXISTS jfrhz_add AFTER INSERT ON jfmx BEGIN ") + Apply("new", "+") + " END",
      std::string("CREATE TRIGGER IF NOT EXISTS jfrhz_change AFTER UPDATE OF sj,lx,bd,gl ON jfmx BEGIN ") +
          Apply("old", "-") + Apply("new", "+") + " END",
      std::string("CREATE TRIGGER IF NOT EXISTS jfrhz_remove AFTER DELETE ON jfmx BEGIN ") + Apply("old", "-") +
          " END",
  };
}

// A day and kind's totals as counted or kept.
struct Sums {
  std::string day, kind;  // UTF-8
  int64_t rows = 0, points = 0, fen = 0;

  bool operator==(const Sums& o) const { return rows == o.rows && points == o.points && fen == o.fen; }
};
using SumsByKey = std::unordered_map<std::string, Sums>;

// `key`: one buffer for every row's key, millions of rows and a few thousand
// keys. Not a thread_local: one with a destructor keeps the library loaded
// after the host unloads it.
void Add(SumsByKey& sums, std::string& key, std::string_view day, std::string_view kind, int64_t rows, int64_t points,
         int64_t fen) {
  key.assign(day);
  key += '\0';
  key += kind;
  auto it = sums.find(key);
  if (it == sums.end()) it = sums.emplace(key, Sums{std::string(day), std::string(kind)}).first;
  Sums& s = it->second;
  s.rows += rows;
  s.points += points;
  s.fen += fen;
}

// The totals counted from the ledger: one pass in table order, added up here.
// Grouped by SQL the rows would be sorted first, seconds for millions of them.
DbResult CountRows(SqliteDB& db, SumsByKey& sums) {
  Utf8Statement rows(db, "SELECT " + DayKeySql("sj") + ",ifnull(lx,''),ifnull(CAST(bd AS INTEGER),0)," +
                             TransferFenSql("gl") + " FROM jfmx");
  std::string key;
  while (rows.Ok() && rows.Next()) Add(sums, key, rows.Text(0), rows.Text(1), 1, rows.Integer(2), rows.Integer(3));
  return rows.Failure().Failed() ? DbResult(rows.Failure()) : DbResult();
}

DbResult ReadKept(SqliteDB& db, SumsByKey& sums) {
  Utf8Statement kept(db, "SELECT rq,lx,bs,bd,fen FROM jfrhz WHERE bs<>0 OR bd<>0 OR fen<>0");
  std::string key;
  while (kept.Ok() && kept.Next())
    Add(sums, key, kept.Text(0), kept.Text(1), kept.Integer(2), kept.Integer(3), kept.Integer(4));
  return kept.Failure().Failed() ? DbResult(kept.Failure()) : DbResult();
}

// Whether the totals and every trigger are there.
Lookup FindTotals(SqliteDB& db) {
  SqliteDataset ds;
  if (!ds.Open("SELECT count(*) FROM sqlite_master WHERE (type='table' AND name='jfrhz') OR "
               "(type='trigger' AND tbl_name='jfmx' AND name IN (?,?,?))",
               db, {std::string(kTriggers[0]), std::string(kTriggers[1]), std::string(kTriggers[2])}))
    return Lookup(ds.Failure());
  if (!ds.Next()) return Lookup(ds.Failure());
  int64_t found = 0;
  if (!ds.ReadField(1, found)) return Lookup(ds.Failure());
  return found == 4 ? Lookup(Lookup::Found) : Lookup(Lookup::Missing);
}

DbResult Fill(SqliteDB& db) {
  SumsByKey sums;
  DbResult done = CountRows(db, sums);
  if (done) done = db.Execute("DELETE FROM jfrhz");
  if (!done) return done;
  // The keys as the rows hold them, UTF-8: a kind outside GBK stays itself.
  Utf8Statement insert(db, "INSERT INTO jfrhz(rq,lx,bs,bd,fen) VALUES(?,?,?,?,?)");
  for (const auto& entry : sums) {
    const Sums& t = entry.second;
    if (!insert.Ok()) break;
    insert.BindText(1, t.day);
    insert.BindText(2, t.kind);
    insert.BindText(3, std::to_string(t.rows));
    insert.BindText(4, std::to_string(t.points));
    insert.BindText(5, std::to_string(t.fen));
    insert.Next();
    insert.Rewind();
  }
  return insert.Failure().Failed() ? DbResult(insert.Failure()) : DbResult();
}

}  // namespace

std::string DayKeySql(const std::string& c) {
  // Without a 日 instr gives 0, and the key "".
  return "CASE WHEN typeof(" + c + ")='text' THEN substr(" + c + ",1,instr(" + c + ",'日')) ELSE '' END";
}

std::string TransferFenSql(const std::string& c) {
  return "ifnull(CAST(round(CAST(" + c + " AS REAL)*100) AS INTEGER),0)";
}

std::vector<std::string> LedgerTotalsCreate() {
  std::vector<std::string> statements = {kTable};
  for (std::string& trigger : Triggers()) statements.push_back(std::move(trigger));
  return statements;
}

DbResult AddLedgerTotals(SqliteDB& db) {
  const Lookup ledger = FindTable(db, "jfmx");
  if (ledger != Lookup::Found) return ledger == Lookup::Failed ? DbResult(ledger.failure) : DbResult();
  const Lookup totals = FindTotals(db);
  if (totals != Lookup::Missing) return totals == Lookup::Failed ? DbResult(totals.failure) : DbResult();
  // All in one transaction: the totals are whole, or the file is as it was.
  Transaction tx(db);
  if (!tx.Active()) return tx.Failure();
  // Triggers left from before are made again as they are now.
  DbResult done;
  for (const char* trigger : kTriggers) {
    if (done) done = db.Execute(std::string("DROP TRIGGER IF EXISTS ") + trigger);
  }
  for (const std::string& statement : LedgerTotalsCreate()) {
    if (done) done = db.Execute(statement);
  }
  if (done) done = Fill(db);
  // The indexes the figures read before: every ledger row wrote a random
  // page of each.
  if (done) done = db.Execute("DROP INDEX IF EXISTS idx_jfmx_sj");
  if (done) done = db.Execute("DROP INDEX IF EXISTS idx_jfmx_lx");
  return done ? tx.Commit() : done;
}

TotalsCheck CheckLedgerTotals(SqliteDB& db) {
  TotalsCheck check;
  SumsByKey counted, kept;
  DbResult read = CountRows(db, counted);
  if (read) read = ReadKept(db, kept);
  if (!read) {
    check.failure = read.failure;
    return check;
  }
  check.checked = true;
  for (const auto& [key, sums] : counted) {
    auto it = kept.find(key);
    if (it == kept.end() || !(it->second == sums)) ++check.differing;
  }
  for (const auto& entry : kept) check.differing += counted.count(entry.first) == 0;
  return check;
}

DbResult RecountLedgerTotals(SqliteDB& db) {
  Transaction tx(db);
  if (!tx.Active()) return tx.Failure();
  const DbResult done = Fill(db);
  return done ? tx.Commit() : done;
}

}  // namespace quorvel
