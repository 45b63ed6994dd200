// A lookup tells a row that is not there from a file that could not be read:
// the chat side answers the two differently (a card key is "not found" only
// when it truly is not there).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

TEST(Lookup, FoundMissingAndAFileHeldByAnotherConnection) {
  test::TempDir dir;
  SqliteDB db;
  ASSERT_TRUE(db.Open(dir.File("t.db"), true));
  ASSERT_TRUE(db.Execute("CREATE TABLE kmxx(km TEXT,mr TEXT); INSERT INTO kmxx VALUES('K1','5')"));

  auto lookup = [&](const std::string& key) -> Lookup {
    SqliteDataset ds;
    if (!ds.Open("SELECT mr FROM kmxx WHERE km=?", db, {key})) return Lookup(ds.Failure());
    return ds.NextRow();
  };
  EXPECT_EQ(lookup("K1"), Lookup::Found);
  EXPECT_EQ(lookup("K2"), Lookup::Missing);

  // Another program holds the file past the one-second wait.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File("t.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(lookup("K1"), Lookup::Failed);
  EXPECT_EQ(lookup("K2"), Lookup::Failed);
  EXPECT_EQ(db.ErrorText(), "database is locked");
  SqliteDataset counted;
  ASSERT_TRUE(counted.Open("SELECT mr FROM kmxx WHERE km=?", db, {std::string("K1")}));
  EXPECT_FALSE(counted.First());
  EXPECT_TRUE(counted.Failed());
  EXPECT_EQ(counted.Count(), 0);

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(lookup("K1"), Lookup::Found);
  EXPECT_TRUE(counted.First());
  EXPECT_FALSE(counted.Failed());
  EXPECT_EQ(counted.Count(), 1);
}

// A file another program holds is a busy file, said so by every call that
// met it, and still said so once the file is free and other statements ran.
TEST(Lookup, AHeldFileIsBusyNotMissingAndSaysSoAfterItIsFree) {
  test::TempDir dir;
  SqliteDB db;
  ASSERT_TRUE(db.Open(dir.File("t.db"), true));
  ASSERT_TRUE(db.Execute("CREATE TABLE kmxx(km TEXT,mr TEXT); INSERT INTO kmxx VALUES('K1','5')"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File("t.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  SqliteDataset ds;
  ASSERT_TRUE(ds.Open("SELECT mr FROM kmxx WHERE km=?", db, {std::string("K2")}));
  const Lookup looked = ds.NextRow();
  const DbResult written = db.Execute("INSERT INTO kmxx VALUES('K3','5')");
  auto tx = std::make_unique<Transaction>(db);

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_TRUE(db.Execute("SELECT 1"));
  EXPECT_EQ(looked, Lookup::Failed);
  EXPECT_FALSE(written);
  EXPECT_FALSE(tx->Active());
  for (const DbError& failure : {looked.failure, written.failure, tx->Failure(), tx->Commit().failure}) {
    EXPECT_EQ(failure.kind, DbErrorKind::Busy);
    EXPECT_EQ(DbErrorOperatorText(failure), "数据库正被其他程序占用（database is locked）");
  }
}

}  // namespace
}  // namespace quorvel
