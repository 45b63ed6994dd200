// The plug-in's database file: what a new file holds, what an existing one
// gains and what an open that fails says; its shared connection and record
// set, and the lock and transaction that keep concurrent handlers from losing
// updates.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/config_dir.h"
#include "shop/shop_database.h"
#include "storage/database.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"
#include "temp_dir.h"
#include "window/held_database.h"

namespace quorvel {
namespace {

std::string Raw(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return "<error>";
  std::string result = "<none>";
  if (sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    result = text ? reinterpret_cast<const char*>(text) : "<null>";
  }
  sqlite3_finalize(stmt);
  return result;
}

// ConfigDir points into a fresh folder; the shared connection is closed and
// the folder forgotten afterwards.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { ConfigDir() = dir.Dir(); }
  void TearDown() override {
    PluginDb().Close();
    ConfigDir().clear();
  }

  std::string DbPath() const { return dir.File("tovu.db"); }
  // The first column of every row of a query, joined by commas (GBK).
  static std::string Rows(const std::string& sql, const SqlParams& params) {
    SqliteDataset data;
    std::string joined;
    if (!data.Open(sql, PluginDb(), params)) return "<error>";
    while (data.Next()) {
      std::string value;
      data.ReadField(1, value);
      joined += (joined.empty() ? "" : ",") + value;
    }
    return joined;
  }
  std::string Schema() { return Raw(PluginDb().Handle(), "SELECT group_concat(type||':'||name, ' ') FROM sqlite_master"); }

  // A balance read, incremented and written back, as a handler does it.
  static bool Increment(SqliteDB& db, const std::string& wxid) {
    Transaction tx(db);
    if (!tx.Active()) return false;
    SqliteDataset users;
    std::string jf;
    if (!users.Open("SELECT jf FROM yhxx WHERE wxid=?", db, {wxid}) || !users.Next() || !users.ReadField(1, jf))
      return false;
    users.Close();
    if (!db.Execute("UPDATE yhxx SET jf=? WHERE wxid=?", {std::to_string(std::stoi(jf) + 1), wxid})) return false;
    return static_cast<bool>(tx.Commit());
  }

  test::TempDir dir;
};

// What the file holds, written out here rather than taken from the statements
// that made it: the tables, columns and lookup indexes the chat side and the
// window rely on, and which existing shops' files already have.
TEST_F(DatabaseTest, ANewFileGetsTheFourTablesTheLedgerAndTheIndexes) {
  EXPECT_EQ(OpenDatabase(ConfigDir()).outcome, DatabaseOpened::Outcome::Created);
  ASSERT_TRUE(PluginDb().IsOpen());
  EXPECT_TRUE(std::filesystem::exists(DbPath()));
  const std::pair<const char*, const char*> tables[] = {
      {"yhxx", "wxid TEXT,name TEXT,jf TEXT,zt TEXT,yqm TEXT"},
      {"kmxx", "km TEXT,mr TEXT,zt TEXT,wxid TEXT,name TEXT"},
      {"spxx", "spid TEXT,spmc TEXT,spjg TEXT,xcxbs TEXT,yqmcs TEXT,cgbs TEXT,sbbs TEXT,yqmz TEXT,yqmy TEXT,wxid TEXT,zt TEXT"},
      {"订单列表", "微信id TEXT,微信昵称 TEXT,订单名称 TEXT,订单价格 TEXT,邀请码 TEXT,状态 TEXT,时间 TEXT"},
      {"jfmx", "wxid TEXT,bd TEXT,ye TEXT,lx TEXT,gl TEXT,sj TEXT"},
      {"ddjqr", "ddid INTEGER,yqm TEXT,wxid TEXT,jqr TEXT"},
  };
  for (const auto& [table, columns] : tables)
    EXPECT_EQ(Rows("SELECT name||' '||type FROM pragma_table_info(?) ORDER BY cid", {table}), columns) << table;
  EXPECT_EQ(Rows("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", {}),
            "ddjqr,ddrhz,jfmx,jfrhz,kmxx,scsp,spxx,yhxx,订单列表");
  EXPECT_EQ(Rows("SELECT m.name||' '||m.tbl_name||'('||i.name||')' FROM sqlite_master m, pragma_index_info(m.name) i "
                 "WHERE m.type='index' ORDER BY m.name",
                 {}),
            "idx_jfmx_wxid jfmx(wxid),idx_kmxx_km kmxx(km),"
            "idx_order_code 订单列表(邀请码),idx_order_status 订单列表(状态),idx_order_status 订单列表(时间),"
            "idx_yhxx_wxid yhxx(wxid),idx_yhxx_yqm yhxx(yqm)");
  // The figures' daily totals, kept by triggers on the ledger and the orders.
  EXPECT_EQ(Rows("SELECT name||' '||tbl_name FROM sqlite_master WHERE type='trigger' ORDER BY name", {}),
            "ddrhz_add 订单列表,ddrhz_change 订单列表,ddrhz_remove 订单列表,jfrhz_add jfmx,jfrhz_change jfmx,"
            "jfrhz_remove jfmx");
  for (const char* table : {"yhxx", "kmxx", "spxx", "订单列表", "jfmx", "ddjqr"}) {
    SqliteDataset t;
    ASSERT_TRUE(t.Open(std::string("SELECT * FROM ") + table, PluginDb())) << table;
    EXPECT_FALSE(t.Next()) << table;
  }
}

TEST_F(DatabaseTest, AnExistingFileGainsTheIndexesAndTheLedgerWithOpeningRows) {
  {
    SqliteDB db;
    ASSERT_TRUE(db.Open(DbPath(), true));
    for (const char* statement : kFirstLayoutTables) ASSERT_TRUE(db.Execute(statement));
    // A second row for one wxid is never reached by a lookup: only the first
    // gets an opening row. A NULL balance reads as 0.
    for (const char* row : {"('u','5')", "('v',NULL)", "('u','7')", "('w','１２')"}) {
      ASSERT_TRUE(db.Execute(std::string("INSERT INTO yhxx(wxid,jf) VALUES") + row));
    }
  }
  EXPECT_EQ(OpenDatabase(ConfigDir()).outcome, DatabaseOpened::Outcome::Opened);
  // Read through the record set, which hands texts over in GBK as the literals are.
  auto text = [](const std::string& sql) {
    SqliteDataset ds;
    std::string value = "<none>";
    if (ds.Open(sql, PluginDb()) && ds.Next()) ds.ReadField(1, value);
    return value;
  };
  // Four lookup indexes, the ledger's by user and the orders' by status.
  EXPECT_EQ(text("SELECT count(*) FROM sqlite_master WHERE type='index'"), "6");
  EXPECT_EQ(text("SELECT group_concat(wxid||':'||bd||':'||ye||':'||lx||':'||gl, ' ') FROM jfmx"),
            "u:5:5:期初: v:0:0:期初: w:１２:１２:期初:");
  EXPECT_EQ(text("SELECT count(*) FROM jfmx WHERE sj NOT LIKE '%年%月%日%'"), "0");
  EXPECT_EQ(text("SELECT group_concat(wxid||jf) FROM yhxx"), "u5,u7,w１２");
  EXPECT_TRUE(OpenDatabase(ConfigDir()));  // a second open changes nothing
  sqlite3* h = PluginDb().Handle();
  // The five tables with the robots of the orders, the deleted products and
  // the figures' two daily totals with their six triggers, and six indexes.
  EXPECT_EQ(Raw(h, "SELECT count(*) FROM sqlite_master"), "21");
  EXPECT_EQ(Raw(h, "SELECT count(*) FROM jfmx"), "3");
}

TEST_F(DatabaseTest, AnExistingFileIsNeverRepaired) {
  struct Case {
    const char* name;
    std::vector<std::string> setup;  // statements run on the file first; none: an empty file
    std::string schema;              // what the file holds after OpenDatabase
  } cases[] = {
      {"empty file", {}, "<null>"},
      {"users only", {"CREATE TABLE yhxx(wxid TEXT,name TEXT,jf TEXT,zt TEXT,yqm TEXT)"},
       "table:yhxx index:idx_yhxx_wxid index:idx_yhxx_yqm table:jfmx index:idx_jfmx_wxid table:jfrhz "
       "trigger:jfrhz_add trigger:jfrhz_change trigger:jfrhz_remove"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(DbPath());
    if (c.setup.empty()) {
      std::ofstream(DbPath()).close();
    } else {
      SqliteDB db;
      ASSERT_TRUE(db.Open(DbPath(), true));
      for (const std::string& s : c.setup) ASSERT_TRUE(db.Execute(s));
    }
    // Nothing failed: what a foreign file lacks is not ours to add.
    EXPECT_EQ(OpenDatabase(ConfigDir()).outcome, DatabaseOpened::Outcome::Opened) << c.name;
    ASSERT_TRUE(PluginDb().IsOpen()) << c.name;
    EXPECT_EQ(Schema(), c.schema) << c.name;
    SqliteDataset orders;
    EXPECT_FALSE(orders.Open("SELECT * FROM 订单列表", PluginDb())) << c.name;
    PluginDb().Close();
  }
}

// Before, neither was said anywhere: the shop went on without its tables or
// its ledger, and only the first chat reply that failed hinted at why.
TEST_F(DatabaseTest, AFileThatCannotBeOpenedOrCheckedSaysSoInTheLog) {
  ConfigDir() = dir.Dir() + "missing/";
  const DatabaseOpened missing = OpenDatabase(ConfigDir());
  EXPECT_EQ(missing.outcome, DatabaseOpened::Outcome::NotOpened);
  EXPECT_FALSE(PluginDb().IsOpen());
  EXPECT_EQ(DatabaseOpenedLogLine(missing),
            "插件例子消息 | 数据库初始化失败，未能打开数据库文件tovu.db：unable to open database file，"
            "请检查配置目录是否存在且可写后重新启用插件");
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));

  // A file from before the ledger, held by another program at open.
  ConfigDir() = dir.Dir();
  {
    SqliteDB db;
    ASSERT_TRUE(db.Open(DbPath(), true));
    for (const char* statement : kFirstLayoutTables) ASSERT_TRUE(db.Execute(statement));
  }
  DatabaseOpened held;
  {
    test::HeldDatabase holder(DbPath());
    held = OpenDatabase(ConfigDir());
  }
  EXPECT_EQ(held.outcome, DatabaseOpened::Outcome::NotUpToDate);
  EXPECT_EQ(held.failure.kind, DbErrorKind::Busy);
  EXPECT_EQ(DatabaseOpenedLogLine(held),
            "插件例子消息 | 数据库升级未完成，未能补建数据表或索引：database is locked，"
            "请关闭正在使用tovu.db的其他程序、确认磁盘空间充足后重新启用插件");
  ASSERT_TRUE(PluginDb().IsOpen());
  EXPECT_EQ(Raw(PluginDb().Handle(), "SELECT count(*) FROM sqlite_master WHERE name='jfmx'"), "0");
  // Once the file is free the next open adds what it lacks.
  EXPECT_EQ(OpenDatabase(ConfigDir()).outcome, DatabaseOpened::Outcome::Opened);
  EXPECT_EQ(Raw(PluginDb().Handle(), "SELECT count(*) FROM sqlite_master"), "21");
}

TEST_F(DatabaseTest, ChineseConfigDirectory) {
  // The host names folders in GBK; the file system here names them in UTF-8.
  std::filesystem::create_directory(dir.Path() / std::filesystem::u8path("\xE9\x85\x8D\xE7\xBD\xAE"));
  ConfigDir() = dir.Dir() + "配置/";
  EXPECT_TRUE(OpenDatabase(ConfigDir()));
  ASSERT_TRUE(PluginDb().IsOpen());
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / std::filesystem::u8path("\xE9\x85\x8D\xE7\xBD\xAE/tovu.db")));
}

TEST_F(DatabaseTest, AfterTheCloseOfEventStopEverythingFailsQuietly) {
  EXPECT_TRUE(OpenDatabase(ConfigDir()));
  ASSERT_TRUE(PluginDb().Execute("INSERT INTO kmxx(km,mr,zt) VALUES('TOVU1','10','未使用')"));
  SqliteDataset shared;
  ASSERT_TRUE(shared.Open("SELECT * FROM kmxx", PluginDb()));
  ASSERT_TRUE(shared.First());
  ASSERT_EQ(shared.Count(), 1);

  EXPECT_TRUE(PluginDb().Close());

  EXPECT_FALSE(shared.Next());
  EXPECT_EQ(shared.Count(), 0);
  SqliteDataset keys;
  EXPECT_FALSE(keys.Open("SELECT * FROM kmxx", PluginDb()));
  EXPECT_FALSE(keys.Next());
  EXPECT_FALSE(PluginDb().Execute("DELETE FROM kmxx"));

  EXPECT_TRUE(OpenDatabase(ConfigDir()));  // a later EventEnable finds the data again
  ASSERT_TRUE(shared.Open("SELECT * FROM kmxx", PluginDb()));
  ASSERT_TRUE(shared.First());
  EXPECT_EQ(shared.Count(), 1);
}

// Lookups by wxid, invitation code, card key and order code must not walk the
// table: every statement they run stays far below the number of rows.
TEST_F(DatabaseTest, LookupsDoNotScanTheTables) {
  constexpr int kRows = 20000;
  EXPECT_TRUE(OpenDatabase(ConfigDir()));
  SqliteDB& db = PluginDb();
  {
    Transaction tx(db);
    for (int i = 0; i < kRows; ++i) {
      std::string n = std::to_string(i);
      ASSERT_TRUE(db.Execute("INSERT INTO yhxx(wxid,name,jf,yqm) VALUES(?,?,?,?)", {"wxid_" + n, "n", "5", "c" + n}));
      ASSERT_TRUE(db.Execute("INSERT INTO kmxx(km,mr,zt) VALUES(?,?,?)", {"TOVU" + n, "10", "未使用"}));
      ASSERT_TRUE(db.Execute("INSERT INTO 订单列表(微信id,邀请码,状态) VALUES(?,?,?)", {"wxid_" + n, "c" + n, "进行中"}));
    }
    ASSERT_TRUE(tx.Commit());
  }

  struct Worst {
    int steps = 0;
    std::string sql;
  } worst;
  auto profile = [](unsigned, void* context, void* statement, void*) -> int {
    auto* w = static_cast<Worst*>(context);
    auto* stmt = static_cast<sqlite3_stmt*>(statement);
    int steps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
    if (steps > w->steps) {
      w->steps = steps;
      w->sql = sqlite3_sql(stmt);
    }
    return 0;
  };
  sqlite3_trace_v2(db.Handle(), SQLITE_TRACE_PROFILE, profile, &worst);

  const std::string last = std::to_string(kRows - 7);
  SqliteDataset users;
  ASSERT_TRUE(users.Open("SELECT rowid,jf FROM yhxx WHERE wxid=? ORDER BY rowid LIMIT 1", db, {"wxid_" + last}));
  ASSERT_TRUE(users.Next());
  int64_t rowid = 0;
  ASSERT_TRUE(users.ReadField(1, rowid));
  users.Close();
  ASSERT_TRUE(db.Execute("UPDATE yhxx SET jf=? WHERE rowid=?", {std::string("6"), rowid}));
  ASSERT_TRUE(users.Open("SELECT jf FROM yhxx WHERE yqm=?", db, {"c" + last}));
  ASSERT_TRUE(users.Next());
  users.Close();

  SqliteDataset orders;
  ASSERT_TRUE(orders.Open("SELECT * FROM 订单列表 WHERE 邀请码=?", db, {"c" + last}));
  ASSERT_TRUE(orders.Next());
  orders.Close();

  SqliteDataset keys;
  ASSERT_TRUE(keys.Open("SELECT * FROM kmxx WHERE km=?", db, {"TOVU" + last}));
  ASSERT_TRUE(keys.First());
  ASSERT_EQ(keys.Count(), 1);
  ASSERT_TRUE(keys.Next());
  std::string zt;
  ASSERT_TRUE(keys.ReadField("zt", zt));
  EXPECT_EQ(zt, "未使用");
  keys.Close();

  sqlite3_trace_v2(db.Handle(), 0, nullptr, nullptr);
  EXPECT_LT(worst.steps, 200) << worst.sql;
}

// N threads add 1 to one balance M times each, every time under the plug-in
// lock and in a transaction, as the handlers do: no increment is lost.
TEST_F(DatabaseTest, ConcurrentIncrementsUnderThePluginLockLoseNothing) {
  constexpr int kThreads = 8, kEach = 50;
  EXPECT_TRUE(OpenDatabase(ConfigDir()));
  ASSERT_TRUE(PluginDb().Execute("PRAGMA synchronous=OFF"));  // speed only
  ASSERT_TRUE(PluginDb().Execute("INSERT INTO yhxx(wxid,jf) VALUES('u','0')"));
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        std::lock_guard<std::recursive_mutex> lock(PluginLock());
        if (!Increment(PluginDb(), "u")) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(Raw(PluginDb().Handle(), "SELECT jf FROM yhxx"), std::to_string(kThreads * kEach));
}

// Separate connections (another process, say) take turns through the
// transaction's immediate write lock; a turn that times out is retried.
TEST_F(DatabaseTest, ConcurrentIncrementsOnSeparateConnectionsLoseNothing) {
  constexpr int kThreads = 4, kEach = 25;
  EXPECT_TRUE(OpenDatabase(ConfigDir()));
  ASSERT_TRUE(PluginDb().Execute("INSERT INTO yhxx(wxid,jf) VALUES('u','0')"));
  std::vector<std::thread> threads;
  std::atomic<int> opened{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      SqliteDB own;
      if (!own.Open(DbPath())) return;
      EXPECT_TRUE(own.Execute("PRAGMA synchronous=OFF"));
      ++opened;
      for (int done = 0, tries = 0; done < kEach && tries < 100 * kEach; ++tries)
        if (Increment(own, "u")) ++done;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(opened, kThreads);
  EXPECT_EQ(Raw(PluginDb().Handle(), "SELECT jf FROM yhxx"), std::to_string(kThreads * kEach));
}

// EventEnable, window creation and EventStop may open and close the shared
// connection while another thread lists a table under the lock.
TEST_F(DatabaseTest, ReopeningAndClosingUnderARunningListingIsSafe) {
  EXPECT_TRUE(OpenDatabase(ConfigDir()));
  ASSERT_TRUE(PluginDb().Execute("PRAGMA synchronous=OFF"));
  for (int i = 0; i < 50; ++i)
    ASSERT_TRUE(PluginDb().Execute("INSERT INTO spxx(spid,zt) VALUES(?,'开启')", {std::to_string(i)}));
  std::atomic<bool> stop{false};
  std::thread lister([&] {
    while (!stop) {
      std::lock_guard<std::recursive_mutex> lock(PluginLock());
      SqliteDataset products;
      if (!products.Open("SELECT spid FROM spxx", PluginDb())) continue;
      std::string id;
      while (products.Next()) products.ReadField("spid", id);
      SqliteDataset shared;
      if (shared.Open("SELECT * FROM spxx WHERE zt=?", PluginDb(), {"开启"}) && shared.First()) {
        while (shared.Next()) shared.ReadField(1, id);
      }
    }
  });
  for (int i = 0; i < 200; ++i) {
    EXPECT_TRUE(OpenDatabase(ConfigDir()));
    PluginDb().Close();
  }
  stop = true;
  lister.join();
  EXPECT_TRUE(OpenDatabase(ConfigDir()));
  EXPECT_EQ(Raw(PluginDb().Handle(), "SELECT count(*) FROM spxx"), "50");
}

}  // namespace
}  // namespace quorvel
