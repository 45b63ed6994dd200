// A lookup tells a row that is not there from a file that could not be read:
// the chat side answers the two differently (a card key is "not found" only
// when it truly is not there).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

TEST(Lookup, FoundMissingAndAFileHeldByAnotherConnection) {
  test::TempDir dir;
  SqliteDB db;
  ASSERT_TRUE(db.Open(dir.File("t.db"), true));
  ASSERT_TRUE(db.Execute("CREATE TABLE kmxx(km TEXT,mr TEXT); INSERT INTO kmxx VALUES('K1','5')"));

  auto lookup = [&](const std::string& key) {
    SqliteDataset ds;
    if (!ds.Open("SELECT mr FROM kmxx WHERE km=?", db, {key})) return Lookup::Failed;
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

}  // namespace
}  // namespace quorvel
