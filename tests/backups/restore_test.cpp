// A copy in "备份" restored into the open database: the database as it was is
// kept first under a name of its own, every page is replaced or none, and a
// restore that cannot be done leaves the database and the folder as they were.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>

#include "backups/backup.h"
#include "platform/config_dir.h"
#include "shop/shop_database.h"
#include "storage/database.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "temp_dir.h"
#include "window/held_database.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

const LocalDateTime kMorning{2026, 12, 14, 9, 0, 0};
const LocalDateTime kAfternoon{2026, 12, 14, 14, 30, 5};

class RestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigDir() = dir.Dir();
    AllowBackups();
    ASSERT_TRUE(OpenDatabase(dir.Dir()));
    SetUsers(3, "100");
  }
  void TearDown() override {
    PluginDb().Close();
    ConfigDir().clear();
  }

  // `count` users each holding `points`, in place of those there were.
  static void SetUsers(int count, const std::string& points) {
    ASSERT_TRUE(PluginDb().Execute("DELETE FROM yhxx"));
    ASSERT_TRUE(PluginDb().Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
                                   std::to_string(count) +
                                   ") INSERT INTO yhxx(wxid,name,jf,zt,yqm) SELECT 'wxid_'||i,'u',?,'正常','' FROM n",
                                   {points}));
  }
  // count/sum of the users of the open database, or of the file at `path`.
  static std::string Users(const std::string& path = "") {
    SqliteDB other;
    SqliteDB& db = path.empty() ? PluginDb() : other;
    if (!path.empty() && !other.OpenFileReadOnly(path)) return "<unreadable>";
    SqliteDataset set;
    if (!set.Open("SELECT count(*)||'/'||ifnull(sum(jf),0) FROM yhxx", db) || !set.Next()) return "<error>";
    std::string value;
    set.ReadField(1, value);
    return value;
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir.Path() / fs::u8path(u8"备份"), ec))
      names.insert(entry.path().filename().u8string());
    return names;
  }
  std::string MorningCopy() {
    const BackupResult copy = BackupDatabase(PluginDb(), dir.Dir(), kMorning);
    EXPECT_TRUE(copy.written) << BackupFailureText(copy);
    return copy.path;
  }

  test::TempDir dir;
};

TEST_F(RestoreTest, TheBackupReplacesTheDatabaseAndTheDatabaseAsItWasIsKept) {
  const std::string morning = MorningCopy();
  SetUsers(5, "7");
  bool ranAfter = false;
  const RestoreResult restored = RestoreBackup(PluginDb(), dir.Dir(), morning, kAfternoon, [&] {
    ranAfter = true;
    EXPECT_EQ(Users(), "3/300");  // already the backup's, with the lock still held
  });
  ASSERT_TRUE(restored.restored) << RestoreFailureText(restored);
  EXPECT_TRUE(ranAfter);
  EXPECT_EQ(Users(), "3/300");
  EXPECT_EQ(restored.savedAs, dir.Dir() + "备份/tovu-20261214-恢复前.db");
  EXPECT_EQ(Users(restored.savedAs), "5/35");
  EXPECT_EQ(Users(morning), "3/300");
  EXPECT_EQ(Names(), (std::set<std::string>{"tovu-20261214.db", u8"tovu-20261214-恢复前.db"}));
  // The database goes on as usual, and the restore is undone by restoring
  // the copy it kept, which keeps one of its own.
  ASSERT_TRUE(PluginDb().Execute("UPDATE yhxx SET jf='1' WHERE wxid='wxid_1'"));
  const RestoreResult undone = RestoreBackup(PluginDb(), dir.Dir(), restored.savedAs, kAfternoon);
  ASSERT_TRUE(undone.restored) << RestoreFailureText(undone);
  EXPECT_EQ(Users(), "5/35");
  EXPECT_EQ(undone.savedAs, dir.Dir() + "备份/tovu-20261214-恢复前-2.db");
  EXPECT_EQ(Users(undone.savedAs), "3/201");
}

TEST_F(RestoreTest, ARestoreThatCannotBeDoneChangesNothing) {
  const std::string morning = MorningCopy();
  SetUsers(5, "7");
  const struct {
    const char* name;
    std::string path;  // the copy to restore
    const char* begin;  // another program's hold on tovu.db; null: none
    const char* reason;
  } cases[] = {
      {"a copy gone since it was listed", dir.Dir() + "备份/tovu-20261213.db", nullptr,
       "找不到该备份文件，可能已被移走或删除"},
      {"no database in the copy", dir.Dir() + "备份/tovu-20261212.db", nullptr,
       "数据库文件已损坏（file is not a database）"},
      {"tovu.db in the middle of another program's write", morning, "BEGIN EXCLUSIVE", "数据库被其他程序占用"},
      {"another program has begun to write tovu.db", morning, "BEGIN IMMEDIATE", test::kHeldReason},
  };
  std::ofstream(dir.Path() / fs::u8path(u8"备份") / "tovu-20261212.db", std::ios::binary) << std::string(4096, 'x');
  const std::set<std::string> before = Names();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreResult result;
    {
      std::unique_ptr<test::HeldDatabase> held;
      if (c.begin) held = std::make_unique<test::HeldDatabase>(dir.File("tovu.db"), c.begin);
      result = RestoreBackup(PluginDb(), dir.Dir(), c.path, kAfternoon, [] { ADD_FAILURE() << "said restored"; });
    }
    EXPECT_FALSE(result.restored);
    EXPECT_EQ(RestoreFailureText(result), c.reason);
    EXPECT_TRUE(result.savedAs.empty());
    EXPECT_EQ(Users(), "5/35");
    EXPECT_EQ(Names(), before);
  }
}

}  // namespace
}  // namespace quorvel
