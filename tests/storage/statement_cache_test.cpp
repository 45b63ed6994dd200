// The statement cache and its owned statements, over a real database file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <utility>

#include "storage/cached_statement.h"
#include "storage/sqlite_access.h"
#include "storage/sqlite_db.h"
#include "storage/statement_cache.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

class StatementCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(dir.File("c.db").c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE t(a)", nullptr, nullptr, nullptr), SQLITE_OK);
    cache.Bind(raw);
  }
  void TearDown() override {
    cache.FinaliseAll();
    EXPECT_EQ(sqlite3_close(raw), SQLITE_OK);  // nothing left open on the connection
  }

  test::TempDir dir;
  sqlite3* raw = nullptr;
  StatementCache cache;
};

TEST_F(StatementCacheTest, AStatementGivenBackIsLentAgainForItsTextOnly) {
  sqlite3_stmt* first = nullptr;
  {
    CachedStatement stmt = cache.Acquire("SELECT a FROM t WHERE a=?");
    ASSERT_TRUE(stmt);
    first = stmt.Get();
    EXPECT_EQ(cache.LentCount(), 1u);
    EXPECT_EQ(cache.IdleCount(), 0u);
  }
  EXPECT_EQ(cache.LentCount(), 0u);
  EXPECT_EQ(cache.IdleCount(), 1u);

  CachedStatement other = cache.Acquire("SELECT a FROM t");
  EXPECT_NE(other.Get(), first);
  CachedStatement again = cache.Acquire("SELECT a FROM t WHERE a=?");
  EXPECT_EQ(again.Get(), first);
  EXPECT_EQ(cache.IdleCount(), 0u);
}

// A statement comes back rewound with its parameters cleared, so the next
// borrower cannot see the last one's row or values.
TEST_F(StatementCacheTest, AStatementComesBackResetAndUnbound) {
  ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO t VALUES(1),(2)", nullptr, nullptr, nullptr), SQLITE_OK);
  const std::string sql = "SELECT a, ?1 FROM t";
  {
    CachedStatement stmt = cache.Acquire(sql);
    ASSERT_EQ(sqlite3_bind_int(stmt.Get(), 1, 42), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt.Get()), SQLITE_ROW);  // left in the middle of its rows
  }
  CachedStatement stmt = cache.Acquire(sql);
  EXPECT_FALSE(sqlite3_stmt_busy(stmt.Get()));
  ASSERT_EQ(sqlite3_step(stmt.Get()), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt.Get(), 0), 1);
  EXPECT_EQ(sqlite3_column_type(stmt.Get(), 1), SQLITE_NULL);
}

TEST_F(StatementCacheTest, MovingPassesTheOneOwnership) {
  CachedStatement a = cache.Acquire("SELECT a FROM t");
  sqlite3_stmt* handle = a.Get();
  CachedStatement b(std::move(a));
  EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): the moved-from owner is empty
  EXPECT_EQ(b.Get(), handle);
  CachedStatement c;
  c = std::move(b);
  EXPECT_FALSE(b);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(cache.LentCount(), 1u);

  // Assigning over an owner gives its statement back first.
  c = cache.Acquire("SELECT count(*) FROM t");
  EXPECT_EQ(cache.LentCount(), 1u);
  EXPECT_EQ(cache.IdleCount(), 1u);
  c.Reset();
  EXPECT_FALSE(c);
  EXPECT_EQ(cache.LentCount(), 0u);
  EXPECT_EQ(cache.IdleCount(), 2u);
}

// Finalising is what lets the connection close: a statement still lent out is
// finalised with the idle ones, and its owner is empty afterwards.
TEST_F(StatementCacheTest, FinaliseAllEmptiesTheOwnersStillHoldingStatements) {
  CachedStatement lent = cache.Acquire("SELECT a FROM t");
  { CachedStatement idle = cache.Acquire("SELECT count(*) FROM t"); }
  cache.FinaliseAll();
  EXPECT_FALSE(lent);
  EXPECT_EQ(cache.LentCount(), 0u);
  EXPECT_EQ(cache.IdleCount(), 0u);
  EXPECT_EQ(sqlite3_next_stmt(raw, nullptr), nullptr);
  // Without a connection nothing is lent; the empty owner's end is harmless.
  EXPECT_FALSE(cache.Acquire("SELECT a FROM t"));
  lent.Reset();
}

TEST_F(StatementCacheTest, RejectedTextsLendNothing) {
  for (const char* sql : {"SELEC a FROM t", "SELECT a FROM missing", "SELECT 1; SELECT 2", ""}) {
    SCOPED_TRACE(sql);
    EXPECT_FALSE(cache.Acquire(sql));
  }
  EXPECT_TRUE(cache.Acquire("SELECT 1; \n"));  // blanks and semicolons behind are no second statement
  EXPECT_EQ(cache.LentCount(), 0u);
}

TEST_F(StatementCacheTest, IdleStatementsAreBoundedDroppingTheLeastRecent) {
  for (int i = 0; i < 100; ++i) cache.Acquire("SELECT " + std::to_string(i));
  EXPECT_EQ(cache.IdleCount(), 64u);
  int open = 0;
  for (sqlite3_stmt* s = sqlite3_next_stmt(raw, nullptr); s; s = sqlite3_next_stmt(raw, s)) ++open;
  EXPECT_EQ(open, 64);  // the dropped ones are finalised, not leaked
  CachedStatement kept = cache.Acquire("SELECT 99");
  EXPECT_EQ(cache.IdleCount(), 63u);  // the most recent text was still idle
  CachedStatement dropped = cache.Acquire("SELECT 0");
  EXPECT_EQ(cache.IdleCount(), 63u);  // the oldest had gone: prepared afresh
  CachedStatement middle = cache.Acquire("SELECT 50");
  EXPECT_EQ(cache.IdleCount(), 62u);
}

// Through the connection: closing it finalises what a caller still holds.
TEST(CachedStatementOnConnection, ClosingTheConnectionFinalisesHeldStatements) {
  test::TempDir dir;
  SqliteDB db;
  ASSERT_TRUE(db.Open(dir.File("d.db"), true));
  CachedStatement held = SqliteAccess::Prepare(db, "SELECT 1");
  ASSERT_TRUE(held);
  ASSERT_EQ(sqlite3_step(held.Get()), SQLITE_ROW);
  EXPECT_TRUE(db.Close());  // SQLite refuses to close while a statement is open
  EXPECT_FALSE(held);
  EXPECT_FALSE(SqliteAccess::Prepare(db, "SELECT 1"));
}

}  // namespace
}  // namespace quorvel
