// Copies of tovu.db in "备份": a complete and consistent database while the
// shop keeps writing, never overwritten, the newest fourteen days' kept, and
// never a half-written file under a copy's name.
#include "backups/backup.h"
#include "shop/shop_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

const LocalDateTime kDay{2026, 3, 5, 14, 7, 9};

std::string Query(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string result = "<error>";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
      result = "<none>";
      if (sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        result = text ? reinterpret_cast<const char*>(text) : "<null>";
      }
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return result;
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) names.insert(entry.path().filename().string());
  return names;
}

// A shop file with `users` users in the plug-in's own schema, opened as the
// plug-in opens it. Each user's row is long, so a few thousand users take
// many backup steps.
class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigDir() = dir.Dir();
    AllowBackups();
  }
  void TearDown() override {
    AllowBackups();
    PluginDb().Close();
    ConfigDir().clear();
  }

  void OpenShop(int users) {
    EXPECT_TRUE(OpenDatabase(dir.Dir()));
    ASSERT_TRUE(PluginDb().IsOpen());
    ASSERT_TRUE(PluginDb().Execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(users) +
        ") INSERT INTO yhxx(wxid,name,jf,zt,yqm) SELECT 'wxid_'||i, hex(randomblob(300)), '100', '正常', '' FROM n"));
  }

  fs::path Folder() const { return dir.Path() / kFolderOnDisk; }
  std::string Copy(const std::string& name = "tovu-20260305.db") const { return (Folder() / name).string(); }

  test::TempDir dir;
};

TEST_F(BackupTest, TheCopyIsACompleteDatabaseWithTheSameRows) {
  OpenShop(50);
  const BackupResult result = BackupDatabase(PluginDb(), dir.Dir(), kDay);
  ASSERT_TRUE(result.written) << BackupFailureText(result);
  EXPECT_EQ(result.path, dir.Dir() + "备份/tovu-20260305.db");
  EXPECT_EQ(Names(Folder()), std::set<std::string>{"tovu-20260305.db"});
  EXPECT_EQ(Query(Copy(), "PRAGMA integrity_check"), "ok");
  const char* sums[] = {"SELECT count(*)||'/'||sum(jf) FROM yhxx", "SELECT group_concat(name) FROM sqlite_master"};
  for (const char* sql : sums) EXPECT_EQ(Query(Copy(), sql), Query(dir.File("tovu.db"), sql)) << sql;
  // More copies the same day get names of their own; the earlier ones stay
  // as they were.
  for (int copy = 2; copy <= 3; ++copy) {
    ASSERT_TRUE(PluginDb().Execute("DELETE FROM yhxx WHERE wxid='wxid_" + std::to_string(copy) + "'"));
    const BackupResult again = BackupDatabase(PluginDb(), dir.Dir(), kDay);
    ASSERT_TRUE(again.written) << BackupFailureText(again);
    const std::string name = "tovu-20260305-" + std::to_string(copy) + ".db";
    EXPECT_EQ(again.path, dir.Dir() + "备份/" + name);
    EXPECT_EQ(Query(Copy(name), "SELECT count(*) FROM yhxx"), std::to_string(51 - copy));
  }
  EXPECT_EQ(Query(Copy(), "SELECT count(*) FROM yhxx"), "50");
  EXPECT_EQ(Names(Folder()), (std::set<std::string>{"tovu-20260305.db", "tovu-20260305-2.db", "tovu-20260305-3.db"}));
}

// Every write moves 7 points from one user to another in one transaction, so
// the total is the same in any consistent state; the writes come through the
// plug-in's own connection (chat handlers) or through another one (a second
// program on the file) while the copy is taken step by step.
TEST_F(BackupTest, TheCopyIsConsistentWhileTheShopWrites) {
  for (bool ownConnection : {true, false}) {
    SCOPED_TRACE(ownConnection ? "the plug-in's connection" : "another connection");
    OpenShop(8000);
    std::atomic<bool> done{false};
    std::atomic<int> writes{0};
    std::thread writer([&] {
      sqlite3* other = nullptr;
      if (!ownConnection) sqlite3_open(dir.File("tovu.db").c_str(), &other), sqlite3_busy_timeout(other, 5000);
      // Another connection's write starts the copy over, so it writes a few
      // times only: the copy ends once it is left alone.
      const int most = ownConnection ? 1 << 30 : 30;
      for (int i = 0; i < most && (!done.load() || writes.load() < 5); ++i) {
        if (!ownConnection) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::string from = "wxid_" + std::to_string(1 + i % 8000), to = "wxid_" + std::to_string(1 + (i * 7) % 8000);
        const std::string sql = "BEGIN IMMEDIATE; UPDATE yhxx SET jf=jf-7 WHERE wxid='" + from +
                                "'; UPDATE yhxx SET jf=jf+7 WHERE wxid='" + to + "'; COMMIT;";
        bool ok;
        if (ownConnection) {
          std::lock_guard<std::recursive_mutex> lock(PluginLock());
          ok = static_cast<bool>(PluginDb().Execute(sql));
        } else {
          ok = sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
          if (!ok) sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        if (ok) ++writes;
      }
      sqlite3_close(other);
    });
    const BackupResult result = BackupDatabase(PluginDb(), dir.Dir(), kDay);
    done = true;
    writer.join();
    ASSERT_TRUE(result.written) << BackupFailureText(result);
    EXPECT_GT(writes.load(), 0);
    EXPECT_EQ(Query(Copy(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Query(Copy(), "SELECT count(*)||'/'||sum(jf) FROM yhxx"), "8000/800000");
    PluginDb().Close();
    fs::remove_all(Folder());
    fs::remove(dir.File("tovu.db"));
  }
}

// Days are counted, not files: a day of many copies is one day, and each of
// its copies stays as long as the day is among the newest fourteen.
TEST_F(BackupTest, TheCopiesOfTheNewestFourteenDaysAreKeptAndNothingElseIsTouched) {
  fs::create_directories(Folder());
  std::set<std::string> kept;
  for (int day = 1; day <= 20; ++day) {
    // Three copies on even days, one on odd days; copies taken before a
    // restore on the 5th and the 20th.
    std::vector<std::string> more = {""};
    if (day % 2 == 0) more.insert(more.end(), {"-2", "-3"});
    if (day == 5 || day == 20) more.insert(more.end(), {u8"-恢复前", u8"-恢复前-2"});
    for (const std::string& suffix : more) {
      char name[64];
      std::snprintf(name, sizeof name, "tovu-202602%02d%s.db", day, suffix.c_str());
      std::ofstream(Folder() / fs::u8path(name)) << "copy";
      if (day > 6) kept.insert(name);
    }
  }
  const char* others[] = {"tovu-2026.db",          "tovu-20250101.db.writing", "tovu-2025010x.db", "notes.txt",
                          "tovu-20250101.db-journal", "TOVU-20250101.DB",      "tovu-20250101-1.db", "tovu-20250101-02.db",
                          "tovu-20250101-x.db",    "tovu-20250101-.db",       "tovu-20250101-2.db.writing"};
  for (const char* name : others) {
    std::ofstream(Folder() / name) << "other";
    kept.insert(name);
  }
  fs::create_directories(Folder() / "tovu-20240101.db");  // a folder, not a copy
  kept.insert("tovu-20240101.db");
  PruneBackups(BackupFolder(dir.Dir()), kBackupDaysKept);
  EXPECT_EQ(Names(Folder()), kept);

  // Through a backup: the new day counts among the fourteen, and the oldest
  // day goes with its three copies.
  OpenShop(3);
  ASSERT_TRUE(BackupDatabase(PluginDb(), dir.Dir(), LocalDateTime{2026, 3, 1}).written);
  for (const char* gone : {"tovu-20260207.db", "tovu-20260208.db", "tovu-20260208-2.db", "tovu-20260208-3.db"})
    EXPECT_EQ(Names(Folder()).count(gone), gone == std::string("tovu-20260207.db") ? 0u : 1u) << gone;
  EXPECT_EQ(Names(Folder()).count("tovu-20260301.db"), 1u);
  EXPECT_EQ(Names(Folder()).size(), kept.size());
  // A second copy of the newest day removes nothing.
  ASSERT_TRUE(BackupDatabase(PluginDb(), dir.Dir(), LocalDateTime{2026, 3, 1}).written);
  EXPECT_EQ(Names(Folder()).count("tovu-20260301-2.db"), 1u);
  EXPECT_EQ(Names(Folder()).size(), kept.size() + 1);
}

struct FailureCase {
  const char* name;
  void (*prepare)(const test::TempDir& dir);
  const char* reason;  // empty: any
};

TEST_F(BackupTest, AFailedBackupSaysWhyAndLeavesNoFile) {
  const FailureCase cases[] = {
      {"a file where the folder should be", [](const test::TempDir& d) { std::ofstream(d.Path() / kFolderOnDisk) << "x"; },
       kFileInFolderPlace},
      {"no database open", [](const test::TempDir&) { PluginDb().Close(); }, "数据库未打开"},
      {"stopped", [](const test::TempDir&) { StopBackups(); }, "插件停用，备份已取消"},
      // The copy fails after its folder was made: the folder goes too.
      {"a file that is not a database",
       [](const test::TempDir& d) {
         PluginDb().Close();
         std::ofstream(d.File("tovu.db"), std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
         ASSERT_TRUE(PluginDb().Open(d.File("tovu.db")));
       },
       "file is not a database"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenShop(10);
    c.prepare(dir);
    const std::set<std::string> before = Names(dir.Path());
    const std::set<std::string> beforeFolder = Names(Folder());
    const BackupResult result = BackupDatabase(PluginDb(), dir.Dir(), kDay);
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.path.empty());
    EXPECT_EQ(BackupFailureText(result), c.reason);
    EXPECT_EQ(Names(dir.Path()), before);
    EXPECT_TRUE(Names(Folder()).empty() || Names(Folder()) == beforeFolder);
    EXPECT_FALSE(fs::exists(Copy()));
    AllowBackups();
    PluginDb().Close();
    fs::remove_all(Folder());
    fs::remove(dir.File("tovu.db"));
  }
}

// Another program holding the file (a database browser, say): the copy waits
// in pauses that leave the plug-in lock free, goes on once the file is free,
// and gives up, leaving nothing, when it stays held past the limit.
TEST_F(BackupTest, AnotherProgramsLockIsWaitedOutOrGivenUp) {
  using namespace std::chrono_literals;
  const struct {
    const char* name;
    std::chrono::milliseconds held, giveUp;
    bool written;
  } cases[] = {
      {"freed in time", 2500ms, 60s, true},
      {"held past the limit", 4000ms, 300ms, false},
  };
  OpenShop(200);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Folder());
    SetBackupBusyGiveUp(c.giveUp);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.File("tovu.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::atomic<bool> done{false};
    std::atomic<int> pluginLockFree{0};
    std::thread holder([&] {
      for (const auto until = std::chrono::steady_clock::now() + c.held;
           !done.load() && std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(10ms)) {
        if (PluginLock().try_lock()) {
          ++pluginLockFree;
          PluginLock().unlock();
        }
      }
      sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(other);
    });
    const BackupResult result = BackupDatabase(PluginDb(), dir.Dir(), kDay);
    done = true;
    holder.join();
    EXPECT_GT(pluginLockFree.load(), 0);
    EXPECT_EQ(result.written, c.written) << BackupFailureText(result);
    if (c.written) {
      EXPECT_EQ(Query(Copy(), "SELECT count(*) FROM yhxx"), "200");
    } else {
      EXPECT_EQ(BackupFailureText(result), "数据库被其他程序占用");
      EXPECT_FALSE(fs::exists(Folder()));
    }
  }
  SetBackupBusyGiveUp(5min);
}

// Watched from another thread while it is written: the copy's own name never
// stands beside the temporary file, and a backup stopped half-way leaves
// neither.
TEST_F(BackupTest, AHalfWrittenCopyNeverHasTheCopysName) {
  OpenShop(8000);
  for (bool stopHalfWay : {false, true}) {
    SCOPED_TRACE(stopHalfWay ? "stopped half-way" : "to the end");
    fs::remove_all(Folder());
    std::atomic<bool> done{false}, bothSeen{false}, temporarySeen{false};
    std::thread watcher([&] {
      while (!done.load()) {
        const bool final = fs::exists(Copy());
        const bool temporary = fs::exists(Copy("tovu-20260305.db.writing"));
        if (final && temporary) bothSeen = true;
        if (temporary && !temporarySeen.exchange(true) && stopHalfWay) StopBackups();
      }
    });
    const BackupResult result = BackupDatabase(PluginDb(), dir.Dir(), kDay);
    done = true;
    watcher.join();
    AllowBackups();
    EXPECT_FALSE(bothSeen.load());
    if (stopHalfWay) {
      ASSERT_TRUE(temporarySeen.load());
      EXPECT_FALSE(result.written);
      EXPECT_EQ(BackupFailureText(result), "插件停用，备份已取消");
      EXPECT_TRUE(Names(Folder()).empty());
    } else {
      ASSERT_TRUE(result.written) << BackupFailureText(result);
      EXPECT_EQ(Names(Folder()), std::set<std::string>{"tovu-20260305.db"});
    }
  }
}

TEST(BackupNamesTest, ACopysNameSaysItsDayAndWhichCopyItIs) {
  const struct {
    const char* name;  // GBK, as the folder's names come
    bool copy;
    int day, number;
    bool beforeRestore;
  } cases[] = {
      {"tovu-20260305.db", true, 20260305, 1, false},
      {"tovu-20260305-2.db", true, 20260305, 2, false},
      {"tovu-20261231-9999.db", true, 20261231, 9999, false},
      {"tovu-20260305-恢复前.db", true, 20260305, 1, true},
      {"tovu-20260305-恢复前-3.db", true, 20260305, 3, true},
      {"tovu-20260305-1.db", false, 0, 0, false},
      {"tovu-20260305-02.db", false, 0, 0, false},
      {"tovu-20260305-10000.db", false, 0, 0, false},
      {"tovu-20260305-.db", false, 0, 0, false},
      {"tovu-20260305-2.db.writing", false, 0, 0, false},
      {"tovu-20260305恢复前.db", false, 0, 0, false},
      {"tovu-2026030.db", false, 0, 0, false},
      {"TOVU-20260305.DB", false, 0, 0, false},
      {"tovu-20260305-恢复后.db", false, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BackupName parsed;
    ASSERT_EQ(ParseBackupName(c.name, parsed), c.copy);
    if (!c.copy) continue;
    EXPECT_EQ(parsed.day.year * 10000 + parsed.day.month * 100 + parsed.day.day, c.day);
    EXPECT_EQ(parsed.number, c.number);
    EXPECT_EQ(parsed.beforeRestore, c.beforeRestore);
  }
}

TEST(BackupNamesTest, FileNameHoldsTheDayInEightDigits) {
  EXPECT_EQ(BackupFileName({2026, 3, 5}), "tovu-20260305.db");
  EXPECT_EQ(BackupFileName({2026, 12, 31, 23, 59, 59}), "tovu-20261231.db");
  EXPECT_EQ(BackupFolder("C:\\shop\\"), std::string("C:\\shop\\备份") + PathSeparator());
}

// A copy must leave the shop room to go on writing: after it, a tenth of the
// database or 64 MB, whichever is more, stays free.
TEST(BackupSpaceTest, ACopyThatWouldLeaveTheShopNoRoomIsRefused) {
  constexpr uint64_t MB = uint64_t{1} << 20;
  const struct {
    uint64_t database, free;
    bool room;
  } cases[] = {
      {1 * MB, 65 * MB, true},        // a small shop: 64 MB left after it
      {1 * MB, 65 * MB - 1, false},   // one byte short
      {1000 * MB, 1100 * MB, true},   // a large shop: a tenth of it left
      {1000 * MB, 1099 * MB, false},  // 64 MB left is not enough for it
      {1000 * MB, 500 * MB, false},   // not even the copy fits (no wrap-around)
      {0, 0, false},
      {20000 * MB, UINT64_MAX, true},
  };
  for (const auto& c : cases) {
    const std::string problem = BackupSpaceProblem(c.database, c.free);
    EXPECT_EQ(problem.empty(), c.room) << c.database << " " << c.free << ": " << problem;
  }
  EXPECT_EQ(BackupSpaceProblem(435 * MB, 300 * MB), "磁盘空间不足：备份需要约435 MB，还须为数据库留出64 MB，磁盘只剩300 MB");
}

// The disk a backup goes to can be measured here, so the check above is made
// (and a real folder is never taken for a full disk).
TEST(BackupSpaceTest, TheFreeSpaceOfARealFolderIsKnown) {
  test::TempDir dir;
  uint64_t bytes = 0;
  ASSERT_TRUE(FreeDiskBytes(dir.Dir(), bytes));
  EXPECT_GT(bytes, 0u);
  EXPECT_FALSE(FreeDiskBytes(dir.File("no such folder"), bytes));
}


// A copy the system could not write out to the disk may not be there after a
// power cut: it is reported, and neither replaces the day's earlier copy nor
// leaves a file of its own.
TEST_F(BackupTest, ACopyWhoseFlushFailsIsReportedAndLeavesNoFile) {
  OpenShop(200);
  for (bool earlierCopy : {false, true}) {
    SCOPED_TRACE(earlierCopy ? "over the day's earlier copy" : "the first copy");
    fs::remove_all(Folder());
    if (earlierCopy) {
      fs::create_directory(Folder());
      std::ofstream(Copy(), std::ios::binary) << "earlier";
    }
    const std::set<std::string> before = Names(dir.Path());
    FailFileFlushes(true);
    const BackupResult result = BackupDatabase(PluginDb(), dir.Dir(), kDay);
    FailFileFlushes(false);
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.path.empty());
    EXPECT_EQ(BackupFailureText(result), kDiskFull);
    EXPECT_EQ(Names(dir.Path()), before);
    if (earlierCopy) {
      EXPECT_EQ(Names(Folder()), std::set<std::string>{"tovu-20260305.db"});
      std::ifstream in(Copy(), std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
    }
  }
  // With the disk working again the copy is written, beside the earlier one.
  ASSERT_TRUE(BackupDatabase(PluginDb(), dir.Dir(), kDay).written);
  EXPECT_EQ(Query(Copy("tovu-20260305-2.db"), "SELECT count(*) FROM yhxx"), "200");
}

}  // namespace
}  // namespace quorvel
