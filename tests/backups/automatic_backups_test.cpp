// The backups taken without the operator: one at enable, one at the first
// event of each new day, never two at once; a failure is kept once with its
// reason for the event thread to log, and a backup stopped half-way leaves no
// file behind.
#include "backups/automatic_backups.h"
#include "shop/shop_database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "backups/backup.h"
#include "platform/config_dir.h"
#include "platform/files.h"
#include "storage/database.h"
#include "storage/sqlite_db.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// The folder's name on the disk (the plug-in's texts, these literals too, are GBK).
const fs::path kFolderOnDisk(u8"备份");

const LocalDateTime kMarch5Morning{2026, 3, 5, 8, 30, 0};
const LocalDateTime kMarch5Night{2026, 3, 5, 23, 59, 59};
const LocalDateTime kMarch6JustAfterMidnight{2026, 3, 6, 0, 0, 1};
const LocalDateTime kMarch6Noon{2026, 3, 6, 12, 0, 0};

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) names.insert(entry.path().filename().string());
  return names;
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AutomaticBackupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigDir() = dir.Dir();
    AllowBackups();
  }
  void TearDown() override {
    EndAutomaticBackups();
    TakeAutomaticBackupFailures();
    AllowBackups();
    PluginDb().Close();
    ConfigDir().clear();
  }

  // A shop of `users` long rows, opened as the plug-in opens it: a few
  // thousand take many backup steps.
  void OpenShop(int users) {
    EXPECT_TRUE(OpenDatabase(dir.Dir()));
    ASSERT_TRUE(PluginDb().IsOpen());
    ASSERT_TRUE(PluginDb().Execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(users) +
        ") INSERT INTO yhxx(wxid,name,jf,zt,yqm) SELECT 'wxid_'||i, hex(randomblob(300)), '100', '正常', '' FROM n"));
  }

  fs::path Folder() const { return dir.Path() / kFolderOnDisk; }

  test::TempDir dir;
};

TEST_F(AutomaticBackupsTest, OneAtEnableThenOneAtTheFirstEventOfEachNewDay) {
  OpenShop(20);
  // Nothing is watched before the plug-in is enabled.
  EXPECT_FALSE(StartAutomaticBackupOnNewDay(kMarch5Morning));
  EXPECT_FALSE(fs::exists(Folder()));

  ASSERT_TRUE(StartAutomaticBackup(kMarch5Morning));
  JoinAutomaticBackup();
  EXPECT_EQ(Names(Folder()), std::set<std::string>{"tovu-20260305.db"});

  struct Event {
    LocalDateTime now;
    bool starts;
    const char* why;
  };
  const Event events[] = {
      {kMarch5Morning, false, "the same moment"},
      {kMarch5Night, false, "later the same day"},
      {kMarch6JustAfterMidnight, true, "the first event after midnight"},
      {kMarch6JustAfterMidnight, false, "the next event of that day"},
      {kMarch6Noon, false, "later that day"},
      {LocalDateTime{2026, 4, 6, 9}, true, "a month later, same day of the month"},
      {LocalDateTime{2027, 4, 6, 9}, true, "a year later"},
  };
  for (const Event& e : events) {
    SCOPED_TRACE(e.why);
    EXPECT_EQ(StartAutomaticBackupOnNewDay(e.now), e.starts);
    JoinAutomaticBackup();
  }
  EXPECT_EQ(Names(Folder()),
            (std::set<std::string>{"tovu-20260305.db", "tovu-20260306.db", "tovu-20260406.db", "tovu-20270406.db"}));
  EXPECT_TRUE(TakeAutomaticBackupFailures().empty());

  // Stopped, the day is no longer watched; enabled again, a copy is taken at once.
  EndAutomaticBackups();
  EXPECT_FALSE(StartAutomaticBackupOnNewDay(LocalDateTime{2027, 4, 7}));
  ASSERT_TRUE(StartAutomaticBackup(kMarch6Noon));
  JoinAutomaticBackup();
  EXPECT_TRUE(TakeAutomaticBackupFailures().empty());
}

// While one runs no second one starts, and the day it skipped is checked
// again at the next event.
TEST_F(AutomaticBackupsTest, NeverTwoAtOnce) {
  OpenShop(20);
  {
    // Holding the plug-in lock keeps the first one from getting anywhere.
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ASSERT_TRUE(StartAutomaticBackup(kMarch5Morning));
    EXPECT_FALSE(StartAutomaticBackupOnNewDay(kMarch6JustAfterMidnight));
    EXPECT_FALSE(StartAutomaticBackup(kMarch6JustAfterMidnight));
  }
  JoinAutomaticBackup();
  EXPECT_EQ(Names(Folder()), std::set<std::string>{"tovu-20260305.db"});
  EXPECT_TRUE(StartAutomaticBackupOnNewDay(kMarch6Noon));
  JoinAutomaticBackup();
  EXPECT_EQ(Names(Folder()), (std::set<std::string>{"tovu-20260305.db", "tovu-20260306.db"}));
}

struct FailureCase {
  const char* name;
  void (*prepare)(const fs::path& folder);
  const char* reason;
};

TEST_F(AutomaticBackupsTest, AFailureIsKeptOnceWithItsReasonAndChangesNothing) {
  const FailureCase cases[] = {
      {"a file where the folder should be", [](const fs::path& folder) { std::ofstream(folder) << "notes"; },
       kFileInFolderPlace},
      {"a folder under the copy's temporary name",
       [](const fs::path& folder) { fs::create_directories(folder / "tovu-20260305.db.writing" / "inside"); },
       "unable to open database file"},
  };
  OpenShop(20);
  const std::string shop = Bytes(dir.Path() / "tovu.db");
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Folder());
    c.prepare(Folder());
    const std::set<std::string> before = Names(dir.Path()), beforeFolder = Names(Folder());

    ASSERT_TRUE(StartAutomaticBackup(kMarch5Morning));
    JoinAutomaticBackup();
    EXPECT_EQ(TakeAutomaticBackupFailures(), std::vector<std::string>{c.reason});
    EXPECT_TRUE(TakeAutomaticBackupFailures().empty()) << "logged once";
    EXPECT_EQ(Names(dir.Path()), before);
    EXPECT_EQ(Names(Folder()), beforeFolder);
    EXPECT_EQ(Bytes(dir.Path() / "tovu.db"), shop);

    // The same day is not tried again until the next day.
    EXPECT_FALSE(StartAutomaticBackupOnNewDay(kMarch5Night));
    EndAutomaticBackups();
  }
}

// EventStop gives up a copy being written: neither the copy's name nor the
// temporary file is left, and a stopped backup is no failure to log.
TEST_F(AutomaticBackupsTest, StoppedHalfWayLeavesNoFile) {
  OpenShop(8000);
  const fs::path temporary = Folder() / "tovu-20260305.db.writing";
  ASSERT_TRUE(StartAutomaticBackup(kMarch5Morning));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(temporary) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(fs::exists(temporary)) << "the copy was never seen being written";
  // What EventStop does.
  StopBackups();
  EndAutomaticBackups();
  EXPECT_TRUE(Names(Folder()).empty());
  EXPECT_TRUE(TakeAutomaticBackupFailures().empty());
  // Not watched any more: no event starts one until the next enable.
  EXPECT_FALSE(StartAutomaticBackupOnNewDay(kMarch6Noon));
}

}  // namespace
}  // namespace quorvel
