#include "storage/database.h"

#include <mutex>

#include "platform/clock.h"
#include "platform/never_destroyed.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"

namespace quorvel {

const char* const kSchemaStatements[4] = {
    "CREATE TABLE yhxx(wxid TEXT,name TEXT,jf TEXT,zt TEXT,yqm TEXT)",
    "CREATE TABLE kmxx(km TEXT,mr TEXT,zt TEXT,wxid TEXT,name TEXT)",
    "CREATE TABLE spxx(spid TEXT,spmc TEXT,spjg TEXT,xcxbs TEXT,yqmcs TEXT,cgbs TEXT,sbbs TEXT,yqmz TEXT,yqmy TEXT,wxid "
    "TEXT,zt TEXT)",
    "CREATE TABLE 订单列表(微信id TEXT,微信昵称 TEXT,订单名称 TEXT,订单价格 TEXT,邀请码 TEXT,状态 TEXT,时间 TEXT)",
};

// The lookup keys of the chat side: a user by wxid or by the code of their
// last order, a card key by its text, an order by its code. Without them every
// lookup scans the whole table.
const char* const kIndexStatements[4] = {
    "CREATE INDEX IF NOT EXISTS idx_yhxx_wxid ON yhxx(wxid)",
    "CREATE INDEX IF NOT EXISTS idx_yhxx_yqm ON yhxx(yqm)",
    "CREATE INDEX IF NOT EXISTS idx_kmxx_km ON kmxx(km)",
    "CREATE INDEX IF NOT EXISTS idx_order_code ON 订单列表(邀请码)",
};

const char* const kLedgerStatements[2] = {
    "CREATE TABLE jfmx(wxid TEXT,bd TEXT,ye TEXT,lx TEXT,gl TEXT,sj TEXT)",
    "CREATE INDEX IF NOT EXISTS idx_jfmx_wxid ON jfmx(wxid)",
};

const char* const kFigureIndexStatements[4] = {
    "CREATE INDEX IF NOT EXISTS idx_jfmx_sj ON jfmx(sj,lx,bd,gl)",
    "CREATE INDEX IF NOT EXISTS idx_jfmx_lx ON jfmx(lx,bd,gl)",
    "CREATE INDEX IF NOT EXISTS idx_order_time ON 订单列表(时间,状态)",
    // Not by status alone: with rowids in status order it would win over the
    // code index for the order results' lookup of an order in progress by its
    // code, and scan every order in progress.
    "CREATE INDEX IF NOT EXISTS idx_order_status ON 订单列表(状态,时间)",
};

const char kOrderRobotStatement[] =
    "CREATE TABLE IF NOT EXISTS ddjqr(ddid INTEGER PRIMARY KEY,yqm TEXT,wxid TEXT,jqr TEXT)";

namespace {

bool HasTable(SqliteDB& db, const char* name) {
  SqliteDataset ds;
  return ds.Open("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", db, {std::string(name)}) && ds.Next();
}

// A file from before the ledger gets it with one opening row per user (the
// first row of each wxid, the one every lookup takes), so the books hold from
// now on. One statement in one transaction: a million users take seconds,
// not hours, and an interrupted open leaves the file as it was.
void AddLedger(SqliteDB& db) {
  if (HasTable(db, "jfmx") || !HasTable(db, "yhxx")) return;
  Transaction tx(db);
  if (tx.Active() && db.Execute(kLedgerStatements[0]) &&
      db.Execute("INSERT INTO jfmx(wxid,bd,ye,lx,gl,sj) SELECT wxid,ifnull(jf,'0'),ifnull(jf,'0'),'期初','',? "
                 "FROM yhxx WHERE rowid IN (SELECT min(rowid) FROM yhxx GROUP BY wxid) ORDER BY rowid",
                 {TimeText(NowLocal())}) &&
      db.Execute(kLedgerStatements[1])) {
    tx.Commit();
  }
}

}  // namespace

// Never destroyed: closing at unload would wait for the plug-in lock under the
// loader lock, and a worker killed at process exit may hold it. EventStop
// closes the connection; one left open is rolled back by SQLite's journal.
SqliteDB& PluginDb() {
  static NeverDestroyed<SqliteDB> db;
  return db.Get();
}

void OpenDatabase(const std::string& configDir) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  SqliteDB& db = PluginDb();
  const std::string path = configDir + "tovu.db";
  // Opening without create succeeds exactly when the file exists. An existing
  // file is used as it is; it only gains the indexes (each fails quietly when
  // its table is missing).
  if (db.Open(path, false)) {
    for (const char* statement : kIndexStatements) db.Execute(statement);
    AddLedger(db);
    for (const char* statement : kFigureIndexStatements) db.Execute(statement);
    if (HasTable(db, "订单列表")) db.Execute(kOrderRobotStatement);
    return;
  }
  if (!db.Open(path, true)) return;
  Transaction tx(db);  // one transaction: an interrupted creation leaves no half schema
  for (const char* statement : kSchemaStatements) db.Execute(statement);
  for (const char* statement : kLedgerStatements) db.Execute(statement);
  for (const char* statement : kIndexStatements) db.Execute(statement);
  for (const char* statement : kFigureIndexStatements) db.Execute(statement);
  db.Execute(kOrderRobotStatement);
  tx.Commit();
}

}  // namespace quorvel
