// The connection and the record set over real database files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shop/shop_database.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

// One value straight from SQLite, bypassing the classes under test: the first
// column of the first row as UTF-8 text, "<null>" or "<none>".
std::string Raw(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return "<error>";
  std::string result = "<none>";
  if (sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    result = text ? reinterpret_cast<const char*>(text) : "<null>";
  }
  sqlite3_finalize(stmt);
  return result;
}

class SqliteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.Open(dir.File("t.db"), true));
    ASSERT_TRUE(db.Execute("PRAGMA synchronous=OFF"));  // speed only
    for (const char* statement : kFirstLayoutTables) ASSERT_TRUE(db.Execute(statement));
  }

  void AddUser(const std::string& wxid, const std::string& jf) {
    ASSERT_TRUE(db.Execute("INSERT INTO yhxx(wxid,name,jf) VALUES(?,?,?)", {wxid, "nick", jf}));
  }

  test::TempDir dir;
  SqliteDB db;  // after dir: closed before the folder goes
};

// --- SqliteDB -------------------------------------------------------------------

TEST(SqliteDbOpen, WithoutCreateAMissingFileFailsAndIsNotCreated) {
  test::TempDir dir;
  SqliteDB db;
  EXPECT_FALSE(db.Open(dir.File("missing.db")));
  EXPECT_FALSE(db.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing.db")));
  EXPECT_TRUE(db.Open(dir.File("missing.db"), true));
  EXPECT_TRUE(std::filesystem::exists(dir.File("missing.db")));
  ASSERT_TRUE(db.Close());
  EXPECT_TRUE(db.Open(dir.File("missing.db")));
}

TEST(SqliteDbOpen, MemoryDatabaseOnlyWithCreate) {
  struct Case {
    const char* path;
    bool create;
    bool opens;
  } cases[] = {
      {"", true, true}, {":memory:", true, true}, {":MeMoRy:", true, true}, {"", false, false}, {":memory:", false, false},
  };
  for (const Case& c : cases) {
    SqliteDB db;
    EXPECT_EQ(db.Open(c.path, c.create), c.opens) << '"' << c.path << "\" create=" << c.create;
    EXPECT_EQ(db.IsOpen(), c.opens);
  }
}

TEST(SqliteDbOpen, AFailedOpenLeavesNoConnection) {
  test::TempDir dir;
  SqliteDB db;
  ASSERT_TRUE(db.Open(dir.File("a.db"), true));
  // The folder itself is no database; the earlier connection is gone either way.
  EXPECT_FALSE(db.Open(dir.File("no-such-folder/b.db"), true));
  EXPECT_FALSE(db.IsOpen());
  EXPECT_FALSE(db.Execute("CREATE TABLE t(x)"));
}

TEST_F(SqliteTest, ExecuteResultsAndErrors) {
  EXPECT_FALSE(db.Execute(""));
  EXPECT_FALSE(db.Execute("", SqlParams{}));

  EXPECT_TRUE(db.Execute("INSERT INTO yhxx(wxid) VALUES('a'); INSERT INTO yhxx(wxid) VALUES('b')"));
  EXPECT_EQ(Raw(db.Handle(), "SELECT count(*) FROM yhxx"), "2");
  EXPECT_EQ(db.ErrorText(), "");

  EXPECT_FALSE(db.Execute("INSERT INTO nowhere VALUES(1)"));
  EXPECT_EQ(db.ErrorCode(), SQLITE_ERROR);
  EXPECT_EQ(db.ErrorText(), "no such table: nowhere");

  EXPECT_FALSE(db.Execute("INSERT INTO nowhere VALUES(1)"));
  EXPECT_TRUE(db.Execute("INSERT INTO yhxx(wxid) VALUES(?)", {"b2"}));
  EXPECT_EQ(db.ErrorText(), "");  // a success clears the last error
  ASSERT_TRUE(db.Execute("DELETE FROM yhxx WHERE wxid=?", {"b2"}));

  // Bound statements take exactly one statement and exactly their parameters.
  EXPECT_FALSE(db.Execute("INSERT INTO yhxx(wxid) VALUES(?); DELETE FROM yhxx", {"c"}));
  EXPECT_FALSE(db.Execute("INSERT INTO yhxx(wxid,jf) VALUES(?,?)", {"c"}));
  EXPECT_FALSE(db.Execute("INSERT INTO yhxx(wxid) VALUES(?)", {"c", "d"}));
  EXPECT_EQ(Raw(db.Handle(), "SELECT count(*) FROM yhxx"), "2");
}

TEST_F(SqliteTest, ErrorTextIsCutTo199BytesOnACharacterBoundary) {
  for (const std::string& piece : {std::string("x"), std::string("表")}) {
    std::string name;
    while (name.size() < 400) name += piece;
    EXPECT_FALSE(db.Execute("SELECT * FROM " + name));
    std::string text = db.ErrorText();
    EXPECT_LE(text.size(), 199u);
    EXPECT_EQ(text.rfind("no such table: ", 0), 0u) << text;
  }
}

TEST_F(SqliteTest, ClosedConnectionFailsQuietly) {
  ASSERT_TRUE(db.Close());
  EXPECT_TRUE(db.Close());  // closing again is harmless
  EXPECT_FALSE(db.Execute("SELECT 1"));
  EXPECT_EQ(db.ErrorCode(), 0);
  EXPECT_EQ(db.ErrorText(), "");
  SqliteDataset data;
  EXPECT_FALSE(data.Open("SELECT * FROM yhxx", db));
  EXPECT_FALSE(data.First());
  Transaction tx(db);
  EXPECT_FALSE(tx.Active());
  EXPECT_FALSE(tx.Commit());
}

// Closing or replacing the connection detaches every cursor on it: they fail
// quietly afterwards instead of touching a released connection.
TEST_F(SqliteTest, CursorsOutliveTheirConnectionSafely) {
  AddUser("a", "1");
  AddUser("b", "2");
  SqliteDataset live;  // stepped row by row, not counted first
  SqliteDataset data;
  ASSERT_TRUE(live.Open("SELECT * FROM yhxx", db));
  ASSERT_TRUE(live.Next());
  ASSERT_TRUE(data.Open("SELECT * FROM yhxx", db));
  ASSERT_TRUE(data.First());
  ASSERT_TRUE(data.Next());

  EXPECT_TRUE(db.Close());  // nothing left open on the connection

  std::string value = "kept";
  EXPECT_FALSE(live.Next());
  EXPECT_FALSE(live.ReadField("wxid", value));
  EXPECT_FALSE(data.Next());
  EXPECT_FALSE(data.ReadField("wxid", value));
  EXPECT_EQ(data.Count(), 0);
  EXPECT_EQ(value, "kept");

  // The same holds when Open replaces the connection with another one.
  ASSERT_TRUE(db.Open(dir.File("t.db")));
  ASSERT_TRUE(live.Open("SELECT * FROM yhxx", db));
  ASSERT_TRUE(db.Open(dir.File("t.db")));
  EXPECT_FALSE(live.Next());
  EXPECT_TRUE(live.Close());
  EXPECT_TRUE(data.Close());
}

// --- reading fields and binding values -------------------------------------------

TEST_F(SqliteTest, ReadFieldDesignatesColumnsByNameOrNumber) {
  ASSERT_TRUE(db.Execute("INSERT INTO yhxx(wxid,name,jf,zt,yqm) VALUES('u','nick','90',NULL,'')"));
  struct Case {
    Column column;
    bool ok;
    std::string value;  // what the variable holds afterwards
  } cases[] = {
      {"jf", true, "90"},       {"JF", true, "90"},         {"Jf", true, "90"},       {"zt", true, ""},
      {"yqm", true, ""},        {"nope", false, "before"},  {"", false, "before"},    {3, true, "90"},
      {int64_t{1}, true, "u"},  {2.9, true, "nick"},        {0, false, "before"},     {-1, false, "before"},
      {6, false, "before"},     {"jf ", false, "before"},
  };
  SqliteDataset data;
  ASSERT_TRUE(data.Open("SELECT * FROM yhxx", db));
  std::string unread = "before";
  EXPECT_FALSE(data.ReadField("jf", unread));  // no current row yet
  EXPECT_EQ(unread, "before");
  ASSERT_TRUE(data.Next());
  for (const Case& c : cases) {
    std::string value = "before";
    EXPECT_EQ(data.ReadField(c.column, value), c.ok) << c.column.Name() << c.column.Number();
    EXPECT_EQ(value, c.value) << c.column.Name() << c.column.Number();
  }
  EXPECT_FALSE(data.Next());
  EXPECT_FALSE(data.ReadField("jf", unread));  // past the end
  EXPECT_EQ(unread, "before");
}

TEST_F(SqliteTest, ReadFieldFillsTypedVariables) {
  ASSERT_TRUE(db.Execute("INSERT INTO yhxx(wxid,name,jf,zt) VALUES('u',x'00ff41',' 12abc','2.5')"));
  SqliteDataset data;
  ASSERT_TRUE(data.Open("SELECT * FROM yhxx", db));
  ASSERT_TRUE(data.Next());
  int32_t i32 = -1;
  int64_t i64 = -1;
  double real = -1;
  Blob blob;
  EXPECT_TRUE(data.ReadField("jf", i32));
  EXPECT_TRUE(data.ReadField("jf", i64));
  EXPECT_TRUE(data.ReadField("zt", real));
  EXPECT_TRUE(data.ReadField("name", blob));
  EXPECT_EQ(i32, 12);
  EXPECT_EQ(i64, 12);
  EXPECT_DOUBLE_EQ(real, 2.5);
  EXPECT_EQ(blob, (Blob{0x00, 0xff, 0x41}));
}

TEST_F(SqliteTest, BoundValuesKeepTheirTypes) {
  // Columns without a declared type keep whatever type is bound.
  ASSERT_TRUE(db.Execute("CREATE TABLE loose(a,b,c,d,e,f)"));
  ASSERT_TRUE(db.Execute("INSERT INTO loose VALUES(?,?,?,?,?,?)",
                         {int32_t{7}, int64_t{1} << 40, 2.5, Blob{1, 2}, nullptr, Blob{}}));
  EXPECT_EQ(Raw(db.Handle(), "SELECT typeof(a)||typeof(b)||typeof(c)||typeof(d)||typeof(e)||typeof(f) FROM loose"),
            "integerintegerrealblobnullblob");
  EXPECT_EQ(Raw(db.Handle(), "SELECT b FROM loose"), "1099511627776");
}

// A record set sitting on a row keeps a read open on the connection; a write
// made meanwhile is still committed at once, for other connections to see.
TEST_F(SqliteTest, WritesBesideAPositionedRecordSetAreCommittedAtOnce) {
  AddUser("a", "1");
  AddUser("b", "1");
  SqliteDataset data;
  ASSERT_TRUE(data.Open("SELECT * FROM yhxx", db));
  ASSERT_TRUE(data.Next());
  ASSERT_TRUE(db.Execute("UPDATE yhxx SET jf='5' WHERE wxid='b'"));
  SqliteDB other;
  ASSERT_TRUE(other.Open(dir.File("t.db")));
  EXPECT_EQ(Raw(other.Handle(), "SELECT jf FROM yhxx WHERE wxid='b'"), "5");
  ASSERT_TRUE(data.Next());
  ASSERT_TRUE(data.Close());
  // The other connection can write once the record set is closed.
  EXPECT_TRUE(other.Execute("UPDATE yhxx SET jf='6' WHERE wxid='a'"));
}

// --- SqliteDataset --------------------------------------------------------------

TEST_F(SqliteTest, DatasetDeliversLargeResultsWhole) {
  {
    Transaction tx(db);
    for (int i = 0; i < 40; ++i) AddUser("u" + std::to_string(i), std::to_string(i));
    ASSERT_TRUE(tx.Commit());
  }
  SqliteDataset data;
  ASSERT_TRUE(data.Open("SELECT jf FROM yhxx ORDER BY _ROWID_", db));
  ASSERT_TRUE(data.First());
  EXPECT_EQ(data.Count(), 40);
  int expected = 0;
  while (data.Next()) {
    int32_t jf = -1;
    ASSERT_TRUE(data.ReadField("jf", jf));
    EXPECT_EQ(jf, expected++);
  }
  EXPECT_EQ(expected, 40);
}

// Rows are read as the query gives them when Next delivers them, even when
// the connection changed them after First counted.
TEST_F(SqliteTest, DatasetRowsAreFreshAfterAChangeBeforeTheFirstRow) {
  ASSERT_TRUE(db.Execute("INSERT INTO kmxx(km,mr,zt) VALUES('TOVU1','10','未使用')"));
  SqliteDataset data;
  ASSERT_TRUE(data.Open("SELECT * FROM kmxx WHERE km=?", db, {"TOVU1"}));
  ASSERT_TRUE(data.First());
  ASSERT_EQ(data.Count(), 1);
  ASSERT_TRUE(db.Execute("UPDATE kmxx SET zt='已使用'"));
  ASSERT_TRUE(data.Next());
  std::string zt;
  ASSERT_TRUE(data.ReadField("zt", zt));
  EXPECT_EQ(zt, "已使用");
  EXPECT_FALSE(data.Next());
}

TEST_F(SqliteTest, DatasetCountsThenDeliversEveryRowOnce) {
  AddUser("a", "1");
  AddUser("b", "2");
  AddUser("c", "3");
  SqliteDataset data;
  ASSERT_TRUE(data.Open("SELECT wxid, jf FROM yhxx WHERE jf<>?", db, {"2"}));
  EXPECT_EQ(data.Count(), 0);
  std::string value = "before";
  EXPECT_FALSE(data.ReadField("wxid", value));
  ASSERT_TRUE(data.First());
  EXPECT_EQ(data.Count(), 2);
  EXPECT_FALSE(data.ReadField("wxid", value));  // before the first row
  std::vector<std::string> ids;
  while (data.Next()) {
    ASSERT_TRUE(data.ReadField("WXID", value));
    ids.push_back(value);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "c"}));
  EXPECT_FALSE(data.Next());  // the query does not start over
  EXPECT_FALSE(data.ReadField("wxid", value));
  ASSERT_TRUE(data.First());  // First rewinds
  ASSERT_TRUE(data.Next());
  ASSERT_TRUE(data.ReadField(2, value));
  EXPECT_EQ(value, "1");
  EXPECT_FALSE(data.ReadField("name", value));  // not a result column
  EXPECT_FALSE(data.ReadField(3, value));
  EXPECT_EQ(value, "1");
}

TEST_F(SqliteTest, DatasetForAMissingKeyCountsZero) {
  SqliteDataset data;
  ASSERT_TRUE(data.Open("SELECT * FROM kmxx WHERE km=?", db, {"TOVUnone"}));
  ASSERT_TRUE(data.First());
  EXPECT_EQ(data.Count(), 0);
  EXPECT_FALSE(data.Next());
}

TEST_F(SqliteTest, DatasetOpenFailures) {
  AddUser("a", "1");
  SqliteDataset data;
  ASSERT_TRUE(data.Open("SELECT * FROM yhxx", db));
  // Without text or connection the record set stays as it was.
  SqliteDB closed;
  EXPECT_FALSE(data.Open("", db));
  EXPECT_FALSE(data.Open("SELECT 1", closed));
  ASSERT_TRUE(data.First());
  EXPECT_EQ(data.Count(), 1);
  // A statement SQLite rejects leaves it without one.
  EXPECT_FALSE(data.Open("SELECT * FROM nowhere", db));
  EXPECT_FALSE(data.First());
  EXPECT_FALSE(data.Next());
  EXPECT_EQ(data.Count(), 0);
  EXPECT_FALSE(data.Open("SELECT * FROM yhxx WHERE wxid=?", db));  // parameter left unbound
  EXPECT_FALSE(data.Open("SELECT * FROM yhxx; DELETE FROM yhxx", db));
  EXPECT_EQ(Raw(db.Handle(), "SELECT count(*) FROM yhxx"), "1");
}

// The row stays readable while other statements run on the connection, as
// they do when a listing writes as it goes.
TEST_F(SqliteTest, DatasetRowSurvivesOtherStatements) {
  AddUser("a", "1");
  SqliteDataset data;
  ASSERT_TRUE(data.Open("SELECT * FROM yhxx", db));
  ASSERT_TRUE(data.First());
  ASSERT_TRUE(data.Next());
  EXPECT_FALSE(db.Execute("SELECT * FROM nowhere"));
  std::string value;
  EXPECT_TRUE(data.ReadField("wxid", value));
  EXPECT_EQ(value, "a");
}

// --- texts at the boundary ------------------------------------------------------

TEST_F(SqliteTest, ChineseNamesAndValuesRoundTripAsGbk) {
  ASSERT_TRUE(db.Execute("INSERT INTO 订单列表(微信id,微信昵称,订单名称,订单价格,邀请码,状态,时间) "
                         "VALUES(?,?,?,?,?,'进行中',?)",
                         {"wx1", "小明", "会员月卡", "30", "码A", "2021年3月5日14时7分"}));
  // Stored as UTF-8 under the UTF-8 table name.
  EXPECT_EQ(Raw(db.Handle(), "SELECT hex(\xE7\x8A\xB6\xE6\x80\x81) FROM \xE8\xAE\xA2\xE5\x8D\x95\xE5\x88\x97\xE8\xA1\xA8"),
            "E8BF9BE8A18CE4B8AD");

  {
    SqliteDataset orders;
    ASSERT_TRUE(orders.Open("SELECT * FROM 订单列表 WHERE 邀请码=?", db, {"码A"}));
    ASSERT_TRUE(orders.Next());
    std::string status, nickname;
    ASSERT_TRUE(orders.ReadField("状态", status));
    ASSERT_TRUE(orders.ReadField("微信ID", nickname));  // ASCII letters fold, Chinese ones match exactly
    EXPECT_EQ(status, "进行中");
    EXPECT_EQ(nickname, "wx1");
  }
  ASSERT_TRUE(db.Execute("UPDATE 订单列表 SET 状态=? WHERE 邀请码=?", {"已完成", "码A"}));

  SqliteDataset data;
  ASSERT_TRUE(data.Open("SELECT * FROM 订单列表 WHERE 状态='已完成'", db));
  ASSERT_TRUE(data.First());
  ASSERT_EQ(data.Count(), 1);
  ASSERT_TRUE(data.Next());
  std::string name;
  ASSERT_TRUE(data.ReadField("订单名称", name));
  EXPECT_EQ(name, "会员月卡");
}

TEST_F(SqliteTest, TextsThatDoNotConvert) {
  // Beyond three UTF-8 bytes, or outside GBK: read as "" (and the read succeeds).
  ASSERT_EQ(sqlite3_exec(db.Handle(), "INSERT INTO yhxx(wxid,name) VALUES('emoji','\xF0\x9F\x98\x80')", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db.Handle(), "INSERT INTO yhxx(wxid,name) VALUES('thai','\xE0\xB8\x81')", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  for (const char* id : {"emoji", "thai"}) {
    SqliteDataset data;
    ASSERT_TRUE(data.Open("SELECT name FROM yhxx WHERE wxid=?", db, {std::string(id)}));
    ASSERT_TRUE(data.Next());
    std::string name = "before";
    EXPECT_TRUE(data.ReadField("name", name));
    EXPECT_EQ(name, "") << id;
  }
  // A GBK text cut in the middle of a character: the statement is not run.
  const std::string broken = "\xD6";
  EXPECT_FALSE(db.Execute("INSERT INTO yhxx(wxid) VALUES('" + broken + "')"));
  EXPECT_FALSE(db.Execute("INSERT INTO yhxx(wxid) VALUES(?)", {broken}));
  SqliteDataset data;
  EXPECT_FALSE(data.Open("SELECT * FROM yhxx WHERE wxid='" + broken + "'", db));
  EXPECT_EQ(Raw(db.Handle(), "SELECT count(*) FROM yhxx"), "2");
}

// Values are bound, never spliced: whatever a chat user puts in a nickname or
// message is stored and matched as it is.
TEST_F(SqliteTest, HostileValuesAreStoredAndFoundLiterally) {
  const std::vector<std::string> values = {
      "'); DROP TABLE yhxx; --", "O'Brien", "\"quoted\"", "a' OR '1'='1", "back\\slash", "昵称'); DELETE FROM kmxx; --",
  };
  for (const std::string& v : values)
    ASSERT_TRUE(db.Execute("INSERT INTO yhxx(wxid,name,jf) VALUES(?,?,?)", {v, v, "1"})) << v;
  EXPECT_EQ(Raw(db.Handle(), "SELECT count(*) FROM yhxx"), std::to_string(values.size()));

  for (const std::string& v : values) {
    {
      SqliteDataset byWxid;
      ASSERT_TRUE(byWxid.Open("SELECT name FROM yhxx WHERE wxid=?", db, {v}));
      ASSERT_TRUE(byWxid.Next()) << v;
      std::string name;
      ASSERT_TRUE(byWxid.ReadField("name", name));
      EXPECT_EQ(name, v);
    }
    ASSERT_TRUE(db.Execute("UPDATE yhxx SET yqm=? WHERE wxid=?", {v, v}));

    SqliteDataset data;
    ASSERT_TRUE(data.Open("SELECT * FROM yhxx WHERE yqm=?", db, {v}));
    ASSERT_TRUE(data.First());
    EXPECT_EQ(data.Count(), 1) << v;
    ASSERT_TRUE(db.Execute("UPDATE yhxx SET jf='2' WHERE wxid=?", {v}));
  }
  EXPECT_EQ(Raw(db.Handle(), "SELECT count(*) FROM yhxx WHERE jf='2'"), std::to_string(values.size()));
  EXPECT_EQ(Raw(db.Handle(), "SELECT count(*) FROM kmxx"), "0");  // the table is still there
}

// --- Failures taken at the call --------------------------------------------------

// A failure goes with the call's result: the statements after it, and the
// rollback of its transaction, leave it as it was. The connection itself
// remembers only the last statement, which succeeded.
TEST_F(SqliteTest, AFailureOutlivesLaterStatementsAndTheRollback) {
  DbResult written;
  SqliteDataset read;
  {
    Transaction tx(db);
    ASSERT_TRUE(tx.Active());
    written = db.Execute("INSERT INTO nowhere VALUES(?)", {"x"});
    EXPECT_FALSE(read.Open("SELECT * FROM elsewhere", db));
    AddUser("a", "1");
  }  // rolled back
  EXPECT_EQ(db.ErrorText(), "");
  EXPECT_FALSE(written);
  EXPECT_EQ(written.failure.kind, DbErrorKind::Other);
  EXPECT_EQ(DbErrorLogText(written.failure), "no such table: nowhere");
  EXPECT_TRUE(read.Failed());
  EXPECT_EQ(DbErrorLogText(read.Failure()), "no such table: elsewhere");
}

// Every way a call fails gives a failure that says so: never one of kind None.
TEST_F(SqliteTest, EachFailingCallSaysWhy) {
  AddUser("a", "1");
  SqliteDB closed;
  const std::string notGbk = std::string("SELECT '") + static_cast<char>(0x81) + "'";
  struct Case {
    const char* call;
    DbResult result;
    DbErrorKind kind;
    const char* log;
  };
  const Case cases[] = {
      {"no connection", closed.Execute("SELECT 1"), DbErrorKind::NotOpen, "数据库未打开"},
      {"no connection, bound", closed.Execute("SELECT ?", {"x"}), DbErrorKind::NotOpen, "数据库未打开"},
      {"a missing table", db.Execute("DELETE FROM nowhere", {}), DbErrorKind::Other, "no such table: nowhere"},
      {"a statement SQLite rejects", db.Execute("DELET FROM yhxx"), DbErrorKind::Other,
       "near \"DELET\": syntax error"},
      {"a text that does not convert", db.Execute(notGbk, {}), DbErrorKind::Other, "错误码1"},
      {"two statements, bound", db.Execute("SELECT ?; SELECT 1", {"x"}), DbErrorKind::Other, "错误码1"},
      {"a parameter too few", db.Execute("SELECT ?,?", {"x"}), DbErrorKind::Other, "错误码1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_FALSE(c.result);
    EXPECT_EQ(c.result.failure.kind, c.kind);
    EXPECT_EQ(DbErrorLogText(c.result.failure), c.log);
  }

  SqliteDataset data;
  EXPECT_FALSE(data.Open("SELECT 1", closed));
  EXPECT_EQ(data.Failure().kind, DbErrorKind::NotOpen);
  EXPECT_FALSE(data.Open("SELECT * FROM yhxx WHERE wxid=?", db));
  EXPECT_EQ(DbErrorLogText(data.Failure()), "错误码1");
  // A record set whose connection closed under it finds nothing: it failed.
  ASSERT_TRUE(data.Open("SELECT * FROM yhxx", db));
  ASSERT_TRUE(db.Close());
  const Lookup gone = data.NextRow();
  EXPECT_EQ(gone, Lookup::Failed);
  EXPECT_EQ(gone.failure.kind, DbErrorKind::NotOpen);
  const Transaction tx(db);
  EXPECT_FALSE(tx.Active());
  EXPECT_EQ(tx.Failure().kind, DbErrorKind::NotOpen);
}

// --- Transaction ----------------------------------------------------------------

TEST_F(SqliteTest, TransactionCommitsWholeOrNothing) {
  {
    Transaction tx(db);
    ASSERT_TRUE(tx.Active());
    AddUser("kept", "1");
    EXPECT_TRUE(tx.Commit());
    EXPECT_TRUE(tx.Commit());  // once committed, stays committed
  }
  {
    Transaction tx(db);
    ASSERT_TRUE(tx.Active());
    AddUser("dropped", "1");
  }  // destroyed uncommitted
  EXPECT_EQ(Raw(db.Handle(), "SELECT group_concat(wxid) FROM yhxx"), "kept");
  EXPECT_NE(sqlite3_get_autocommit(db.Handle()), 0);
}

// Another program reading the file keeps SQLite from committing: the commit
// says so, and the guard then takes everything back.
TEST_F(SqliteTest, ACommitAReaderRefusesIsAFailureAndChangesNothing) {
  SqliteDB reader;
  ASSERT_TRUE(reader.Open(dir.File("t.db")));
  ASSERT_TRUE(reader.Execute("BEGIN"));
  ASSERT_TRUE(reader.Execute("SELECT count(*) FROM yhxx"));  // its read lock lasts until its transaction ends
  {
    Transaction tx(db);
    ASSERT_TRUE(tx.Active());
    AddUser("refused", "1");
    const DbResult committed = tx.Commit();
    EXPECT_FALSE(committed);
    EXPECT_EQ(committed.failure.kind, DbErrorKind::Busy);
  }
  ASSERT_TRUE(reader.Execute("ROLLBACK"));
  EXPECT_EQ(Raw(db.Handle(), "SELECT count(*) FROM yhxx"), "0");
  EXPECT_NE(sqlite3_get_autocommit(db.Handle()), 0);
}

TEST_F(SqliteTest, NestedTransactionComposesIntoTheOuterOne) {
  {
    Transaction outer(db);
    ASSERT_TRUE(outer.Active());
    {
      Transaction inner(db);
      EXPECT_TRUE(inner.Active());
      AddUser("inner", "1");
      EXPECT_TRUE(inner.Commit());  // passive: the outer one decides
    }
    EXPECT_EQ(sqlite3_get_autocommit(db.Handle()), 0);  // still inside the outer transaction
    {
      Transaction inner(db);
      AddUser("inner2", "1");
    }  // an uncommitted inner guard leaves the outer transaction alone
    EXPECT_EQ(sqlite3_get_autocommit(db.Handle()), 0);
  }  // outer rolled back: nothing of either inner guard stays
  EXPECT_EQ(Raw(db.Handle(), "SELECT count(*) FROM yhxx"), "0");
}

TEST_F(SqliteTest, TransactionOverAClosedConnectionIsHarmless) {
  auto tx = std::make_unique<Transaction>(db);
  ASSERT_TRUE(tx->Active());
  AddUser("a", "1");
  ASSERT_TRUE(db.Close());  // closing rolls back
  ASSERT_TRUE(db.Open(dir.File("t.db")));
  EXPECT_FALSE(tx->Commit());
  tx.reset();  // must not roll back (or commit) on the new connection
  EXPECT_EQ(Raw(db.Handle(), "SELECT count(*) FROM yhxx"), "0");
  EXPECT_NE(sqlite3_get_autocommit(db.Handle()), 0);
}

}  // namespace
}  // namespace quorvel
