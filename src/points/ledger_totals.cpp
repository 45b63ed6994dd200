#include "points/ledger_totals.h"

#include "storage/sqlite_db.h"
#include "storage/sqlite_dataset.h"
#include "storage/transaction.h"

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

std::string Recount() {
  return "SELECT " + DayKeySql("sj") + ",ifnull(lx,''),count(*),sum(ifnull(CAST(bd AS INTEGER),0)),sum(" +
         TransferFenSql("gl") + ") FROM jfmx GROUP BY 1,2";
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
  DbResult done = db.Execute("DELETE FROM jfrhz");
  if (done) done = db.Execute("INSERT INTO jfrhz(rq,lx,bs,bd,fen) " + Recount());
  return done;
}

}  // namespace

std::string DayKeySql(const std::string& c) {
  return "CASE WHEN typeof(" + c + ")='text' AND instr(" + c + ",'日')>0 THEN substr(" + c + ",1,instr(" + c +
         ",'日')) ELSE '' END";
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
  // Each day and kind appears twice, kept and counted, when they agree; one
  // apart is counted once.
  SqliteDataset ds;
  if (!ds.Open("SELECT count(DISTINCT rq||'|'||lx) FROM (SELECT rq,lx FROM (SELECT rq,lx,bs,bd,fen FROM jfrhz "
               "WHERE bs<>0 OR bd<>0 OR fen<>0 UNION ALL " +
                   Recount() + ") GROUP BY 1,2,bs,bd,fen HAVING count(*)<>2)",
               db) ||
      !ds.Next()) {
    check.failure = ds.Failure();
    return check;
  }
  if (!ds.ReadField(1, check.differing)) {
    check.failure = ds.Failure();
    return check;
  }
  check.checked = true;
  return check;
}

DbResult RecountLedgerTotals(SqliteDB& db) {
  Transaction tx(db);
  if (!tx.Active()) return tx.Failure();
  const DbResult done = Fill(db);
  return done ? tx.Commit() : done;
}

}  // namespace quorvel
