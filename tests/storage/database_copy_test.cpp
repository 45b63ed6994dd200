// Copying an open connection's database step by step: a complete copy with
// its progress counted, a connection reopened under a copy, and a copy given
// up half-way that leaves the connection as it was.
#include "storage/database_copy.h"

#include <gtest/gtest.h>

#include <string>

#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

class DatabaseCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db_.Open(dir_.File("tovu.db"), true));
    // About 2 MB: several steps of a copy.
    ASSERT_TRUE(db_.Execute("CREATE TABLE t(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<500) "
                            "INSERT INTO t SELECT randomblob(4000) FROM n"));
  }

  static std::string Count(const std::string& path) {
    SqliteDB copy;
    if (!copy.Open(path)) return "no database";
    SqliteDataset ds;
    if (!ds.Open("SELECT count(*) FROM t", copy) || !ds.Next()) return "unreadable";
    std::string n;
    ds.ReadField(1, n);
    return n;
  }

  test::TempDir dir_;
  SqliteDB db_;
};

TEST_F(DatabaseCopyTest, EveryPageIsCopiedAndCounted) {
  DatabaseCopy copy;
  EXPECT_EQ(copy.PagesTotal(), 0);
  ASSERT_TRUE(copy.Begin(db_, dir_.File("copy.db")));
  int steps = 0, copied = 0;
  DatabaseCopy::Step step;
  while ((step = copy.Next()) == DatabaseCopy::Step::More) {
    ++steps;
    EXPECT_GT(copy.PagesCopied(), copied);
    copied = copy.PagesCopied();
    // The connection goes on being used between two steps; the copy takes it in.
    if (steps == 1) {
      ASSERT_TRUE(db_.Execute("INSERT INTO t VALUES('late')"));
    }
  }
  ASSERT_EQ(step, DatabaseCopy::Step::Done);
  EXPECT_GT(steps, 2);
  EXPECT_EQ(copy.PagesCopied(), copy.PagesTotal());
  ASSERT_TRUE(copy.Finish());
  EXPECT_EQ(Count(dir_.File("copy.db")), "501");
  EXPECT_GE(DatabaseBytes(db_), static_cast<uint64_t>(copy.PagesTotal()) * 512);
}

TEST_F(DatabaseCopyTest, AConnectionClosedOrReopenedEndsTheCopy) {
  struct Case {
    const char* what;
    bool reopen;
  } cases[] = {{"closed", false}, {"reopened", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_.File(std::string(c.what) + ".db");
    DatabaseCopy copy;
    ASSERT_TRUE(copy.Begin(db_, path));
    ASSERT_EQ(copy.Next(), DatabaseCopy::Step::More);
    db_.Close();
    if (c.reopen) {
      ASSERT_TRUE(db_.Open(dir_.File("tovu.db")));
    }
    EXPECT_EQ(copy.Next(), DatabaseCopy::Step::Failed);
    EXPECT_EQ(copy.Reason(), "数据库已关闭");
    EXPECT_FALSE(copy.Failure().Failed());
    EXPECT_FALSE(copy.Finish());
    if (!c.reopen) {
      ASSERT_TRUE(db_.Open(dir_.File("tovu.db")));
    }
  }
}

TEST_F(DatabaseCopyTest, WithoutAConnectionNothingBegins) {
  SqliteDB closed;
  DatabaseCopy copy;
  EXPECT_FALSE(copy.Begin(closed, dir_.File("copy.db")));
  EXPECT_EQ(copy.Failure().kind, DbErrorKind::NotOpen);
  EXPECT_EQ(copy.Next(), DatabaseCopy::Step::Failed);
  EXPECT_EQ(DatabaseBytes(closed), 0u);
}

TEST_F(DatabaseCopyTest, ACopyGivenUpHalfWayLeavesTheConnectionWhole) {
  {
    DatabaseCopy copy;
    ASSERT_TRUE(copy.Begin(db_, dir_.File("copy.db")));
    ASSERT_EQ(copy.Next(), DatabaseCopy::Step::More);
    EXPECT_LT(copy.PagesCopied(), copy.PagesTotal());
  }
  ASSERT_TRUE(db_.Execute("INSERT INTO t VALUES('after')"));
  // Nothing of the copy holds the connection open.
  EXPECT_TRUE(db_.Close());
  EXPECT_EQ(Count(dir_.File("tovu.db")), "501");
}

}  // namespace
}  // namespace quorvel
