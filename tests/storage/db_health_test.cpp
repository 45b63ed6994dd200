// Whether tovu.db can be read and written, as a connection's last read and
// last write found it: only the file's own faults count, a read that works
// says nothing of writing, and the lists' temporary copies say nothing at all.
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

class DbHealthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db_.Open(dir_.File("t.db"), true));
    ASSERT_TRUE(db_.Execute("CREATE TABLE t(k TEXT PRIMARY KEY)"));
    ASSERT_TRUE(db_.Execute("INSERT INTO t VALUES(?)", {std::string("a")}));
    ASSERT_TRUE(other_.Open(dir_.File("t.db")));
  }
  bool Read() {
    SqliteDataset ds;
    return ds.Open("SELECT count(*) FROM t", db_) && ds.Next();
  }
  bool Write(const std::string& key) { return static_cast<bool>(db_.Execute("INSERT INTO t VALUES(?)", {key})); }

  std::lock_guard<std::recursive_mutex> lock_{PluginLock()};
  test::TempDir dir_;
  SqliteDB db_;
  SqliteDB other_;  // another program on the same file
};

TEST_F(DbHealthTest, AFileHeldForAWriteFailsWritesButNotReads) {
  EXPECT_FALSE(db_.Health().Failing());
  // Prepared before the hold, as the shop's statements are once used.
  EXPECT_TRUE(Write("b"));
  ASSERT_TRUE(other_.Execute("BEGIN IMMEDIATE"));
  EXPECT_FALSE(Write("c"));
  EXPECT_TRUE(Read());
  DbHealth health = db_.Health();
  EXPECT_FALSE(health.readFailed);
  EXPECT_TRUE(health.writeFailed);  // the read that worked does not clear it
  EXPECT_EQ(health.reason, "database is locked");
  // The temporary database's work says nothing of tovu.db.
  {
    const TempDatabaseWork temp(db_, false);
    EXPECT_TRUE(db_.Execute("CREATE TEMP TABLE copy(c)"));
    EXPECT_TRUE(db_.Execute("INSERT INTO temp.copy VALUES(?)", {std::string("x")}));
  }
  EXPECT_TRUE(db_.Health().writeFailed);
  ASSERT_TRUE(other_.Execute("ROLLBACK"));
  EXPECT_TRUE(Write("c"));
  EXPECT_FALSE(db_.Health().Failing());
}

TEST_F(DbHealthTest, AFileHeldWhollyFailsReadsAndWritesAStatementRefusedForItsContentNeither) {
  // A key taken is the content's fault, not the file's.
  EXPECT_FALSE(Write("a"));
  EXPECT_FALSE(db_.Health().Failing());
  ASSERT_TRUE(other_.Execute("BEGIN EXCLUSIVE"));
  ASSERT_TRUE(other_.Execute("INSERT INTO t VALUES('z')"));
  EXPECT_FALSE(Read());
  const DbHealth health = db_.Health();
  EXPECT_TRUE(health.readFailed);
  EXPECT_FALSE(health.writeFailed);
  ASSERT_TRUE(other_.Execute("COMMIT"));
  EXPECT_TRUE(Read());
  EXPECT_FALSE(db_.Health().Failing());
}

}  // namespace
}  // namespace quorvel
