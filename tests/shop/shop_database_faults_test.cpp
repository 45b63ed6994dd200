// Opening tovu.db on a disk that fills up or fails, made for real by the
// test-only fault VFS (tests/support): a new file gets its whole schema or
// none of it and is gone, so the next open makes it whole; an existing file
// stays open as it was and says what it could not gain. Each failure is
// worded for the host's log with SQLite's reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "fault_vfs.h"
#include "shop/shop_database.h"
#include "platform/config_dir.h"
#include "storage/database.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

class ShopDatabaseFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(quorvel_fault_vfs_install());
    ConfigDir() = dir.Dir();
  }
  void TearDown() override {
    quorvel_fault_vfs_set(kFaultNone);
    PluginDb().Close();
    ConfigDir().clear();
  }

  // The names of the file's tables, in name order ("<error>" when unreadable).
  static std::string Tables() {
    SqliteDataset ds;
    if (!ds.Open("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type='table' ORDER BY name)",
                 PluginDb()))
      return "<error>";
    std::string names = "<none>";
    if (ds.Next()) ds.ReadField(1, names);
    return names;
  }

  std::lock_guard<std::recursive_mutex> lock{PluginLock()};
  test::TempDir dir;
};

const char kEveryTable[] = "ddjqr,ddrhz,jfmx,jfrhz,kmxx,scsp,spxx,yhxx,订单列表";

struct Fault {
  int fault;
  DbErrorKind kind;
  const char* reason;  // SQLite's words in the log
};
const Fault kFaults[] = {
    {kFaultFull, DbErrorKind::Full, "database or disk is full"},
    {kFaultIoError, DbErrorKind::Io, "disk I/O error"},
};

// Before, a failed CREATE was committed as far as it got: here every one
// failed, leaving an empty file that each later open took as a foreign one
// and left without tables for good.
TEST_F(ShopDatabaseFaultsTest, ANewFileThatCannotBeWrittenIsLeftNowhereAndMadeWholeNextTime) {
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.reason);
    std::filesystem::remove(dir.File("tovu.db"));
    quorvel_fault_vfs_set(f.fault);
    const DatabaseOpened failed = OpenDatabase(ConfigDir());
    quorvel_fault_vfs_set(kFaultNone);
    EXPECT_EQ(failed.outcome, DatabaseOpened::Outcome::NotCreated);
    EXPECT_EQ(failed.failure.kind, f.kind);
    EXPECT_EQ(DatabaseOpenedLogLine(failed), std::string("插件例子消息 | 数据库初始化失败，未能建立数据表：") + f.reason +
                                                 "，请检查配置目录是否可写、磁盘空间是否充足后重新启用插件");
    EXPECT_FALSE(PluginDb().IsOpen());
    EXPECT_FALSE(std::filesystem::exists(dir.File("tovu.db")));

    const DatabaseOpened again = OpenDatabase(ConfigDir());
    EXPECT_EQ(again.outcome, DatabaseOpened::Outcome::Created);
    EXPECT_EQ(DatabaseOpenedLogLine(again), "");
    EXPECT_EQ(Tables(), kEveryTable);
    PluginDb().Close();
  }
}

// A file of the first layout, whose ledger cannot be added while the disk
// fails: it stays open and readable as it was, the log says why, and the
// next open adds the ledger with the users' opening rows.
TEST_F(ShopDatabaseFaultsTest, AnExistingFileThatCannotGainTheLedgerStaysAsItWasAndSaysSo) {
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.reason);
    std::filesystem::remove(dir.File("tovu.db"));
    {
      SqliteDB db;
      ASSERT_TRUE(db.Open(dir.File("tovu.db"), true));
      for (const char* statement : kFirstLayoutTables) ASSERT_TRUE(db.Execute(statement));
      ASSERT_TRUE(db.Execute("INSERT INTO yhxx(wxid,jf) VALUES('u','5')"));
    }
    quorvel_fault_vfs_set(f.fault);
    const DatabaseOpened failed = OpenDatabase(ConfigDir());
    quorvel_fault_vfs_set(kFaultNone);
    EXPECT_EQ(failed.outcome, DatabaseOpened::Outcome::NotUpToDate);
    EXPECT_EQ(failed.failure.kind, f.kind);
    EXPECT_EQ(DatabaseOpenedLogLine(failed), std::string("插件例子消息 | 数据库升级未完成，未能补建数据表或索引：") +
                                                 f.reason +
                                                 "，请关闭正在使用tovu.db的其他程序、确认磁盘空间充足后重新启用插件");
    ASSERT_TRUE(PluginDb().IsOpen());
    EXPECT_EQ(Tables(), "kmxx,spxx,yhxx,订单列表");

    EXPECT_EQ(OpenDatabase(ConfigDir()).outcome, DatabaseOpened::Outcome::Opened);
    EXPECT_EQ(Tables(), kEveryTable);
    SqliteDataset ledger;
    std::string opening;
    ASSERT_TRUE(ledger.Open("SELECT wxid||':'||bd||':'||lx FROM jfmx", PluginDb()) && ledger.Next());
    ledger.ReadField(1, opening);
    EXPECT_EQ(opening, "u:5:期初");
    ledger.Close();
    PluginDb().Close();
  }
}

}  // namespace
}  // namespace quorvel
