// Whole-table passes read and bind the file's UTF-8 as it is, and keep the
// reason of a failure from the call that failed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/integer_function.h"
#include "storage/sqlite_db.h"
#include "storage/utf8_statement.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

class Utf8StatementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.Open(dir.File("t.db"), true));
    ASSERT_TRUE(db.Execute("CREATE TABLE t(k TEXT,v TEXT)"));
  }

  test::TempDir dir;
  SqliteDB db;
};

TEST_F(Utf8StatementTest, TextsPassAsTheFileHoldsThem) {
  // An emoji has no GBK form: the record set would read it as "".
  const std::string emoji = "\xF0\x9F\x98\x80";
  const std::string chinese = "\xE7\xA7\xAF\xE5\x88\x86";  // 积分 in UTF-8
  {
    Utf8Statement insert(db, "INSERT INTO t(k,v) VALUES(?1,?2)");
    for (const std::string& k : {emoji, chinese}) {
      ASSERT_TRUE(insert.BindText(1, k));
      ASSERT_TRUE(insert.BindText(2, k + "!"));
      EXPECT_FALSE(insert.Next());
      EXPECT_FALSE(insert.Failure().Failed());
      insert.Rewind();
    }
  }
  Utf8Statement select(db, "SELECT v,length(v) FROM t WHERE k=?1");
  ASSERT_TRUE(select.BindText(1, chinese));
  ASSERT_TRUE(select.Next());
  EXPECT_EQ(select.Text(0), chinese + "!");
  EXPECT_EQ(select.Integer(1), 3);
  EXPECT_FALSE(select.Next());
  // Run again with the binding kept, then with another.
  select.Rewind();
  ASSERT_TRUE(select.Next());
  EXPECT_EQ(select.Text(0), chinese + "!");
  select.Rewind();
  ASSERT_TRUE(select.BindText(1, emoji));
  ASSERT_TRUE(select.Next());
  EXPECT_EQ(select.Text(0), emoji + "!");
  EXPECT_FALSE(select.Failure().Failed());
}

TEST_F(Utf8StatementTest, NullReadsAsEmptyAndZero) {
  ASSERT_TRUE(db.Execute("INSERT INTO t(k,v) VALUES(NULL,NULL)"));
  Utf8Statement select(db, "SELECT k,v FROM t");
  ASSERT_TRUE(select.Next());
  EXPECT_EQ(select.Text(0), "");
  EXPECT_EQ(select.Integer(1), 0);
  EXPECT_FALSE(select.Next());
  // Off a row nothing is read from a finished statement.
  EXPECT_EQ(select.Text(0), "");
}

TEST_F(Utf8StatementTest, AFailureIsKeptFromTheCallThatFailed) {
  struct Case {
    const char* name;
    const char* sql;
    DbErrorKind kind;
    const char* words;  // SQLite's, "" for none
  } cases[] = {
      {"prepare", "SELECT * FROM nowhere", DbErrorKind::Other, "no such table: nowhere"},
      {"step", "SELECT abs(-9223372036854775807-1)", DbErrorKind::Other, "integer overflow"},
      {"two statements", "SELECT 1; SELECT 2", DbErrorKind::Other, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8Statement s(db, c.sql);
    EXPECT_FALSE(s.Next());
    // A success on the connection since replaces SQLite's own record, not ours.
    ASSERT_TRUE(db.Execute("SELECT 1"));
    EXPECT_EQ(s.Failure().kind, c.kind);
    EXPECT_EQ(s.Failure().sqliteText, c.words);
    EXPECT_FALSE(s.Next());
  }
}

TEST_F(Utf8StatementTest, WithoutAConnectionItFailsAsNotOpen) {
  SqliteDB closed;
  Utf8Statement s(closed, "SELECT 1");
  EXPECT_FALSE(s.Ok());
  EXPECT_FALSE(s.Next());
  EXPECT_FALSE(s.BindText(1, "x"));
  EXPECT_EQ(s.Failure().kind, DbErrorKind::NotOpen);
  EXPECT_EQ(DbErrorLogText(s.Failure()), "数据库未打开");
}

TEST_F(Utf8StatementTest, AHeldFileFailsAsBusy) {
  SqliteDB other;
  ASSERT_TRUE(other.Open(dir.File("t.db")));
  ASSERT_TRUE(other.Execute("BEGIN EXCLUSIVE"));
  Utf8Statement s(db, "SELECT count(*) FROM t");
  EXPECT_FALSE(s.Next());  // after the connection's busy wait
  EXPECT_EQ(s.Failure().kind, DbErrorKind::Busy);
  EXPECT_EQ(DbErrorOperatorText(s.Failure()), "数据库正被其他程序占用（database is locked）");
  ASSERT_TRUE(other.Execute("ROLLBACK"));
}

int64_t Length(std::string_view utf8) { return static_cast<int64_t>(utf8.size()); }

TEST_F(Utf8StatementTest, AnIntegerFunctionSeesTheUtf8TextOfItsArgument) {
  ASSERT_TRUE(RegisterIntegerFunction(db, "byte_length", Length));
  Utf8Statement s(db, "SELECT byte_length(?1),byte_length(NULL),byte_length(12345)");
  ASSERT_TRUE(s.BindText(1, "\xE7\xA7\xAF"));
  ASSERT_TRUE(s.Next());
  EXPECT_EQ(s.Integer(0), 3);
  EXPECT_EQ(s.Integer(1), 0);  // NULL read as ""
  EXPECT_EQ(s.Integer(2), 5);  // a number as its text
  // Registered on the connection, not the file: a new one lacks it.
  s.Rewind();
  ASSERT_TRUE(db.Open(dir.File("t.db")));
  Utf8Statement after(db, "SELECT byte_length('x')");
  EXPECT_FALSE(after.Next());
  EXPECT_EQ(after.Failure().sqliteText, "no such function: byte_length");
  SqliteDB closed;
  EXPECT_FALSE(RegisterIntegerFunction(closed, "byte_length", Length));
}

}  // namespace
}  // namespace quorvel
