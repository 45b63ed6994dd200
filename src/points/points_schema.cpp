#include "points/points_schema.h"

#include <string>
#include <utility>

#include "platform/clock.h"
#include "points/ledger_totals.h"
#include "points/points_book.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"

namespace quorvel {

const char kUsersTable[] = "CREATE TABLE yhxx(wxid TEXT,name TEXT,jf TEXT,zt TEXT,yqm TEXT)";

const char* const kUsersIndexes[2] = {
    "CREATE INDEX IF NOT EXISTS idx_yhxx_wxid ON yhxx(wxid)",
    "CREATE INDEX IF NOT EXISTS idx_yhxx_yqm ON yhxx(yqm)",
};

namespace {

const char kLedgerTable[] = "CREATE TABLE jfmx(wxid TEXT,bd TEXT,ye TEXT,lx TEXT,gl TEXT,sj TEXT)";
const char kLedgerIndex[] = "CREATE INDEX IF NOT EXISTS idx_jfmx_wxid ON jfmx(wxid)";

// A file from before the ledger gets it with one opening row per user (the
// first row of each wxid, the one every lookup takes), so the books hold from
// now on. One statement in one transaction: a million users take seconds,
// not hours, and an interrupted open leaves the file as it was.
DbResult AddLedger(SqliteDB& db) {
  const Lookup ledger = FindTable(db, "jfmx");
  if (ledger != Lookup::Missing) return ledger == Lookup::Failed ? DbResult(ledger.failure) : DbResult();
  const Lookup users = FindTable(db, "yhxx");
  if (users != Lookup::Found) return users == Lookup::Failed ? DbResult(users.failure) : DbResult();
  Transaction tx(db);
  if (!tx.Active()) return tx.Failure();
  DbResult done = db.Execute(kLedgerTable);
  if (done)
    done = db.Execute(
        "INSERT INTO jfmx(wxid,bd,ye,lx,gl,sj) SELECT wxid,ifnull(jf,'0'),ifnull(jf,'0'),?,'',? "
        "FROM yhxx WHERE rowid IN (SELECT min(rowid) FROM yhxx GROUP BY wxid) ORDER BY rowid",
        {std::string(kLedgerOpening), TimeText(NowLocal())});
  if (done) done = db.Execute(kLedgerIndex);
  return done ? tx.Commit() : done;
}

}  // namespace

DatabaseSchema PointsSchema() {
  DatabaseSchema schema;
  schema.create = {kUsersTable, kLedgerTable, kLedgerIndex, kUsersIndexes[0], kUsersIndexes[1]};
  for (std::string& statement : LedgerTotalsCreate()) schema.create.push_back(std::move(statement));
  // The totals after the ledger: a file from before both gets the opening
  // rows counted in them.
  schema.upgrades = {
      WhenTableExists("yhxx", {kUsersIndexes[0], kUsersIndexes[1]}),
      AddLedger,
      AddLedgerTotals,
  };
  return schema;
}

}  // namespace quorvel
