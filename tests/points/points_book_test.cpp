// The points book on a real database file: every change with its ledger row
// in one transaction, the outcomes that change nothing, and the books check.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/config_dir.h"
#include "shop/shop_database.h"
#include "points/books_check.h"
#include "points/decimal_points.h"
#include "points/points_book.h"
#include "storage/database.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

class PointsBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigDir() = dir.Dir();
    EXPECT_TRUE(OpenDatabase(ConfigDir()));
    ASSERT_TRUE(PluginDb().IsOpen());
  }
  void TearDown() override {
    PluginDb().Close();
    ConfigDir().clear();
  }

  // The column texts of every row of the query, joined by "|", rows by " ".
  static std::string Query(const std::string& sql) {
    SqliteDataset ds;
    std::string result;
    if (!ds.Open(sql, PluginDb())) return "<error>";
    ds.First();
    while (ds.Next()) {
      if (!result.empty()) result += " ";
      std::string row;
      for (int column = 1;; ++column) {
        std::string value;
        if (!ds.ReadField(column, value)) break;
        row += (column > 1 ? "|" : "") + value;
      }
      result += row;
    }
    return result;
  }
  static std::string Ledger() { return Query("SELECT wxid,bd,ye,lx,gl FROM jfmx ORDER BY rowid"); }
  static std::string Balances() { return Query("SELECT wxid,jf,ifnull(yqm,'') FROM yhxx ORDER BY rowid"); }

  // The balance a change wrote, or why it wrote nothing.
  static std::string Written(const PointsChange& change) {
    return change.Done() ? change.balance : "<not done: " + change.error + ">";
  }

  std::lock_guard<std::recursive_mutex> lock{PluginLock()};
  test::TempDir dir;
};

TEST_F(PointsBookTest, EveryKindOfChangeWritesOneLedgerRowAndTheBooksHold) {
  EXPECT_EQ(Written(CreditPoints("u1", "Alice", 1000, "1000", kLedgerTransfer, "10")), "1000");
  EXPECT_EQ(Written(CreditPoints("u1", "Alice", 50, "50", kLedgerCardKey, "TOVUkey")), "1050");
  EXPECT_EQ(Written(ChargeOrder("u1", "12.5", "C1")), "1038");  // 12.5 charges 12
  EXPECT_EQ(Written(RefundOrder("u1", "12.5", "C1")), "1050");
  EXPECT_EQ(CreditPoints("u2", "Bob", 7, "7", kLedgerTransfer, "0.07").outcome, PointsOutcome::Done);
  EXPECT_EQ(DeleteUser("u2").outcome, PointsOutcome::Done);
  EXPECT_EQ(Balances(), "u1|1050|C1");
  EXPECT_EQ(Ledger(),
            "u1|1000|1000|转账充值|10 u1|50|1050|卡密充值|TOVUkey u1|-12|1038|下单扣除|C1 u1|12|1050|失败退款|C1 "
            "u2|7|7|转账充值|0.07 u2|-7|0|删除用户|");
  EXPECT_EQ(Query("SELECT count(*) FROM jfmx WHERE sj NOT LIKE '%年%月%日%'"), "0");

  const BooksReport books = CheckBooks();
  EXPECT_TRUE(books.checked);
  EXPECT_EQ(books.users, 1);
  EXPECT_EQ(books.mismatched, 0);
  EXPECT_EQ(BooksLogLine(books), "插件例子消息 | 积分对账：1个用户，全部相符");
}

TEST_F(PointsBookTest, AFirstCreditKeepsItsTextAndCountsItsIntegerValue) {
  ASSERT_EQ(Written(CreditPoints("u1", "A", 50, "50.5", kLedgerCardKey, "K1")), "50.5");
  ASSERT_EQ(Written(CreditPoints("u1", "A", 30, "30", kLedgerCardKey, "K2")), "80");
  EXPECT_EQ(Ledger(), "u1|50|50.5|卡密充值|K1 u1|30|80|卡密充值|K2");
  EXPECT_EQ(CheckBooks().mismatched, 0);
}

// An older file may hold two rows for one wxid: every change goes to the
// first, the one the books check counts, and the second is left alone.
TEST_F(PointsBookTest, EveryChangeUsesTheFirstRowOfAWxid) {
  ASSERT_TRUE(PluginDb().Execute("INSERT INTO yhxx(wxid,name,jf) VALUES('dup','First','0'),('dup','Second','500')"));
  EXPECT_EQ(Written(CreditPoints("dup", "D", 100, "100", kLedgerTransfer, "1")), "100");
  EXPECT_EQ(Written(ChargeOrder("dup", "30", "C1")), "70");
  EXPECT_EQ(Written(RefundOrder("dup", "30", "C1")), "100");
  std::string balance;
  EXPECT_EQ(FindUserPoints("dup", balance), Lookup::Found);
  EXPECT_EQ(balance, "100");
  EXPECT_EQ(Balances(), "dup|100|C1 dup|500|");
  EXPECT_EQ(CheckBooks().mismatched, 0);
}

// A face value below the 32-bit range is stored as typed and read back as
// -2147483648: the ledger books that, so the books hold.
TEST_F(PointsBookTest, AFirstCreditBelowTheRangeBooksWhatTheBalanceReadsBackAs) {
  EXPECT_EQ(Written(CreditPoints("neg", "N", PointsValue("-3000000000"), "-3000000000", kLedgerCardKey, "K")),
            "-3000000000");
  EXPECT_EQ(Ledger(), "neg|-2147483648|-3000000000|卡密充值|K");
  EXPECT_EQ(CheckBooks().mismatched, 0);
}

TEST_F(PointsBookTest, WithoutADatabaseALookupFailsAndNoChangeIsMade) {
  PluginDb().Close();
  std::string balance = "unchanged";
  const Lookup found = FindUserPoints("u1", balance);
  EXPECT_EQ(found, Lookup::Failed);
  EXPECT_EQ(balance, "unchanged");
  EXPECT_EQ(DbErrorLogText(found.failure), "数据库未打开");
  const PointsChange credit = CreditPoints("u1", "A", 5, "5", kLedgerTransfer, "1");
  EXPECT_EQ(credit.outcome, PointsOutcome::WriteFailed);
  EXPECT_EQ(credit.error, "数据库未打开");
  EXPECT_EQ(credit.failure.kind, DbErrorKind::NotOpen);
  // Not "no user": the user may well have a row that could not be read.
  EXPECT_EQ(ChargeOrder("u1", "5", "C").outcome, PointsOutcome::WriteFailed);
  EXPECT_EQ(RefundOrder("u1", "5", "C").outcome, PointsOutcome::WriteFailed);
}

TEST_F(PointsBookTest, RefusedChangesWriteNothing) {
  ASSERT_EQ(CreditPoints("rich", "R", 2147483600, "2147483600", kLedgerTransfer, "x").outcome, PointsOutcome::Done);
  ASSERT_EQ(CreditPoints("poor", "P", 10, "10", kLedgerTransfer, "x").outcome, PointsOutcome::Done);
  const std::string before = Balances() + " / " + Ledger();
  struct Case {
    const char* name;
    PointsOutcome outcome;
    PointsOutcome expected;
  };
  const Case cases[] = {
      {"charge of a user without a row", ChargeOrder("nobody", "5", "C").outcome, PointsOutcome::NoUser},
      {"charge above the balance", ChargeOrder("poor", "11", "C").outcome, PointsOutcome::TooFew},
      {"refund to a user without a row", RefundOrder("nobody", "5", "C").outcome, PointsOutcome::NoUser},
      {"credit past the limit", CreditPoints("rich", "R", 48, "48", kLedgerTransfer, "x").outcome,
       PointsOutcome::OverLimit},
      {"refund past the limit", RefundOrder("rich", "48", "C").outcome, PointsOutcome::OverLimit},
      {"negative price past the limit", ChargeOrder("rich", "-48", "C").outcome, PointsOutcome::OverLimit},
      {"first credit past the limit", CreditPoints("new", "N", 2147483648, "2147483648", kLedgerTransfer, "x").outcome,
       PointsOutcome::OverLimit},
  };
  for (const Case& c : cases) EXPECT_EQ(c.outcome, c.expected) << c.name;
  EXPECT_EQ(Balances() + " / " + Ledger(), before);

  // Landing exactly on the limit is allowed, and so is an equal balance for a charge.
  EXPECT_EQ(Written(CreditPoints("rich", "R", 47, "47", kLedgerTransfer, "x")), "2147483647");
  EXPECT_EQ(Written(ChargeOrder("poor", "10", "C")), "0");
  EXPECT_EQ(CheckBooks().mismatched, 0);
}

TEST_F(PointsBookTest, AnOperatorsAdjustmentIsBookedWithItsReason) {
  ASSERT_EQ(Written(CreditPoints("u1", "A", 50, "50.5", kLedgerCardKey, "K1")), "50.5");
  EXPECT_EQ(Written(AdjustPoints("u1", 100, "线下转账补记", "50.5")), "150");  // 50.5 counts 50
  EXPECT_EQ(Written(AdjustPoints("u1", -150, "退款后扣回", "150")), "0");
  EXPECT_EQ(Balances(), "u1|0|");
  EXPECT_EQ(Ledger(), "u1|50|50.5|卡密充值|K1 u1|100|150|手动调整|线下转账补记 u1|-150|0|手动调整|退款后扣回");
  EXPECT_EQ(BooksLogLine(CheckBooks()), "插件例子消息 | 积分对账：1个用户，全部相符");
  // An adjustment typed into the database by hand has no ledger row: the check sees it.
  ASSERT_TRUE(PluginDb().Execute("UPDATE yhxx SET jf='5' WHERE wxid='u1'"));
  EXPECT_EQ(BooksLogLine(CheckBooks()), "插件例子消息 | 积分对账：1个用户，1个不符：u1");
}

TEST_F(PointsBookTest, RefusedAdjustmentsWriteNothing) {
  ASSERT_EQ(Written(CreditPoints("u1", "A", 10, "10", kLedgerTransfer, "x")), "10");
  ASSERT_EQ(Written(CreditPoints("rich", "R", 2147483600, "2147483600", kLedgerTransfer, "x")), "2147483600");
  const std::string before = Balances() + " / " + Ledger();
  struct Case {
    const char* name;
    PointsChange change;
    PointsOutcome expected;
  };
  const Case cases[] = {
      {"below 0", AdjustPoints("u1", -11, "r", "10"), PointsOutcome::TooFew},
      {"far below 0", AdjustPoints("u1", -1000000000000, "r", "10"), PointsOutcome::TooFew},
      {"above the limit", AdjustPoints("rich", 48, "r", "2147483600"), PointsOutcome::OverLimit},
      {"far above the limit", AdjustPoints("u1", 1000000000000, "r", "10"), PointsOutcome::OverLimit},
      {"a user without a row", AdjustPoints("nobody", 5, "r", "0"), PointsOutcome::NoUser},
      {"a balance chat has changed since", AdjustPoints("u1", 5, "r", "9"), PointsOutcome::Stale},
  };
  for (const Case& c : cases) EXPECT_EQ(c.change.outcome, c.expected) << c.name;
  EXPECT_EQ(cases[5].change.balance, "10");  // what the operator is shown next
  EXPECT_EQ(Balances() + " / " + Ledger(), before);
  // The edges themselves are allowed.
  EXPECT_EQ(Written(AdjustPoints("u1", -10, "r", "10")), "0");
  EXPECT_EQ(Written(AdjustPoints("rich", 47, "r", "2147483600")), "2147483647");
  EXPECT_EQ(CheckBooks().mismatched, 0);
}

// The operator credits a wxid that never topped up: the user's row and a
// first ledger row "手动调整" with the reason, so the books hold from the start.
TEST_F(PointsBookTest, AUserCreatedByTheOperatorStartsWithItsCreditBooked) {
  EXPECT_EQ(Written(CreateUserWithCredit("new", "", 100, "聊天：补偿")), "100");
  EXPECT_EQ(Balances(), "new|100|");
  EXPECT_EQ(Ledger(), "new|100|100|手动调整|聊天：补偿");
  EXPECT_EQ(BooksLogLine(CheckBooks()), "插件例子消息 | 积分对账：1个用户，全部相符");

  const std::string before = Balances() + " / " + Ledger();
  const PointsChange again = CreateUserWithCredit("new", "", 5, "r");
  EXPECT_EQ(again.outcome, PointsOutcome::Exists);
  EXPECT_EQ(again.balance, "100");
  EXPECT_EQ(CreateUserWithCredit("other", "", 0, "r").outcome, PointsOutcome::OverLimit);
  EXPECT_EQ(CreateUserWithCredit("other", "", 2147483648, "r").outcome, PointsOutcome::OverLimit);
  EXPECT_EQ(Balances() + " / " + Ledger(), before);
  EXPECT_EQ(Written(CreateUserWithCredit("top", "", 2147483647, "r")), "2147483647");
  EXPECT_EQ(CheckBooks().mismatched, 0);
}

TEST_F(PointsBookTest, ABalanceIsNotChangedWhenItsLedgerRowCannotBeWritten) {
  ASSERT_EQ(CreditPoints("u1", "A", 100, "100", kLedgerTransfer, "1").outcome, PointsOutcome::Done);
  ASSERT_TRUE(PluginDb().Execute("ALTER TABLE jfmx RENAME TO jfmx_away"));
  const PointsChange refused = CreditPoints("u1", "A", 5, "5", kLedgerTransfer, "1");
  EXPECT_EQ(refused.outcome, PointsOutcome::WriteFailed);
  EXPECT_EQ(refused.error, "no such table: jfmx");  // the reason survives the rollback
  EXPECT_EQ(refused.failure.kind, DbErrorKind::Other);
  EXPECT_EQ(DbErrorOperatorText(refused.failure), "no such table: jfmx");
  EXPECT_EQ(CreditPoints("u2", "B", 5, "5", kLedgerTransfer, "1").outcome, PointsOutcome::WriteFailed);
  EXPECT_EQ(ChargeOrder("u1", "10", "C").outcome, PointsOutcome::WriteFailed);
  EXPECT_EQ(DeleteUser("u1").outcome, PointsOutcome::WriteFailed);
  EXPECT_EQ(AdjustPoints("u1", 5, "r", "100").outcome, PointsOutcome::WriteFailed);
  EXPECT_EQ(Balances(), "u1|100|");
}

TEST_F(PointsBookTest, TheBooksCheckNamesEveryUserWhoseRowsDoNotAddUp) {
  for (int i = 0; i < 14; ++i) {
    const std::string wxid = "u" + std::to_string(10 + i);
    ASSERT_EQ(CreditPoints(wxid, "N", 10, "10", kLedgerTransfer, "1").outcome, PointsOutcome::Done);
    ASSERT_EQ(ChargeOrder(wxid, "4", "C").outcome, PointsOutcome::Done);
  }
  // Balances changed behind the ledger's back, a row's balance not the running
  // sum, and a user removed without the window.
  ASSERT_TRUE(PluginDb().Execute("UPDATE yhxx SET jf='7' WHERE wxid IN ('u23','u21','u19','u18','u17','u16','u15')"));
  ASSERT_TRUE(PluginDb().Execute("UPDATE jfmx SET ye='9' WHERE wxid IN ('u14','u13') AND lx='转账充值'"));
  ASSERT_TRUE(PluginDb().Execute("DELETE FROM yhxx WHERE wxid IN ('u12','u11')"));
  const BooksReport books = CheckBooks();
  EXPECT_EQ(books.users, 12);
  EXPECT_EQ(books.mismatched, 11);
  EXPECT_EQ(BooksLogLine(books),
            "插件例子消息 | 积分对账：12个用户，11个不符：u11，u12，u13，u14，u15，u16，u17，u18，u19，u21");
}

// An older file's balances in every form they were stored in: the opening rows
// hold them as they are, and the check reads both as the chat side does.
TEST_F(PointsBookTest, AnOlderFileOpensWithBooksThatHold) {
  PluginDb().Close();
  std::remove(dir.File("tovu.db").c_str());
  {
    SqliteDB db;
    ASSERT_TRUE(db.Open(dir.File("tovu.db"), true));
    for (const char* statement : kFirstLayoutTables) ASSERT_TRUE(db.Execute(statement));
    int n = 0;
    for (const char* jf : {"１２", " 7", "50.5", "", "99999999999", "-3", "1２"}) {
      ASSERT_TRUE(db.Execute("INSERT INTO yhxx(wxid,jf) VALUES(?,?)", {"u" + std::to_string(n++), std::string(jf)}));
    }
    ASSERT_TRUE(db.Execute("INSERT INTO yhxx(wxid) VALUES('u_null')"));
  }
  EXPECT_TRUE(OpenDatabase(ConfigDir()));
  const BooksReport books = CheckBooks();
  EXPECT_EQ(books.users, 8);
  EXPECT_EQ(BooksLogLine(books), "插件例子消息 | 积分对账：8个用户，全部相符");
  // A changed balance no longer matches its opening row.
  ASSERT_TRUE(PluginDb().Execute("UPDATE yhxx SET jf='13' WHERE wxid='u6'"));
  EXPECT_EQ(BooksLogLine(CheckBooks()), "插件例子消息 | 积分对账：8个用户，1个不符：u6");
}

// A books check that cannot read every row gives no verdict: a ledger that
// ended early would otherwise show every balance as a mismatch, and no rows at
// all as "全部相符". The operator is told it was not checked, and why.
TEST_F(PointsBookTest, ABooksCheckThatCannotReadSaysSoInsteadOfAVerdict) {
  const struct {
    const char* name;
    bool damaged;  // else another program holds the file
    const char* reason;
  } cases[] = {
      {"held by another program", false, "database is locked"},
      {"a damaged ledger", true, "database disk image is malformed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PluginDb().Close();
    std::remove(dir.File("tovu.db").c_str());
    EXPECT_TRUE(OpenDatabase(ConfigDir()));
    for (int i = 0; i < 20; ++i)
      ASSERT_TRUE(CreditPoints("u" + std::to_string(i), "N", 10, "10", kLedgerTransfer, "1").Done());
    ASSERT_EQ(BooksLogLine(CheckBooks()), "插件例子消息 | 积分对账：20个用户，全部相符");
    sqlite3* other = nullptr;
    if (c.damaged) {
      const std::string root = Query("SELECT rootpage FROM sqlite_master WHERE name='jfmx'");
      const std::string pageSize = Query("PRAGMA page_size");
      PluginDb().Close();
      FILE* file = std::fopen(dir.File("tovu.db").c_str(), "r+b");
      ASSERT_NE(file, nullptr);
      std::fseek(file, (std::stol(root) - 1) * std::stol(pageSize), SEEK_SET);
      const std::string garbage(std::stoul(pageSize), '\x5a');
      std::fwrite(garbage.data(), 1, garbage.size(), file);
      std::fclose(file);
      EXPECT_TRUE(OpenDatabase(ConfigDir()));
    } else {
      ASSERT_EQ(sqlite3_open(dir.File("tovu.db").c_str(), &other), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    const BooksReport books = CheckBooks();
    sqlite3_close(other);
    EXPECT_FALSE(books.checked);
    EXPECT_EQ(books.mismatched, 0);
    EXPECT_EQ(BooksLogLine(books), std::string("插件例子消息 | 积分对账未完成，数据库不可读 原因：") + c.reason);
  }
}

TEST_F(PointsBookTest, TheBooksCheckNeedsADatabase) {
  PluginDb().Close();
  const BooksReport books = CheckBooks();
  EXPECT_FALSE(books.checked);
  EXPECT_FALSE(books.failure.Failed());  // nothing to say at enable: no file was opened
}

// A read that fails part-way, after thousands of users were already compared:
// the rows it never reached must not turn into mismatches, nor the users it
// did reach into a verdict.
TEST_F(PointsBookTest, ABooksCheckWhoseLedgerBreaksOffLateGivesNoVerdict) {
  constexpr int kUsers = 3000;
  ASSERT_TRUE(PluginDb().Execute("BEGIN"));
  for (int i = 0; i < kUsers; ++i) {
    // In wxid order, so the ledger's last table page holds the last users read.
    char wxid[16];
    std::snprintf(wxid, sizeof wxid, "u%05d", i);
    ASSERT_TRUE(PluginDb().Execute("INSERT INTO yhxx(wxid,name,jf) VALUES(?,'N','10')", {std::string(wxid)}));
    ASSERT_TRUE(PluginDb().Execute("INSERT INTO jfmx VALUES(?,'10','10','转账充值','1','2026年1月1日')",
                                   {std::string(wxid)}));
  }
  ASSERT_TRUE(PluginDb().Execute("COMMIT"));
  ASSERT_EQ(BooksLogLine(CheckBooks()), "插件例子消息 | 积分对账：3000个用户，全部相符");

  // Down the right edge of jfmx's table tree to its last leaf, and spoil it.
  const long pageSize = std::stol(Query("PRAGMA page_size"));
  long page = std::stol(Query("SELECT rootpage FROM sqlite_master WHERE name='jfmx'"));
  PluginDb().Close();
  FILE* file = std::fopen(dir.File("tovu.db").c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  int depth = 0;
  for (;; ++depth) {
    unsigned char header[12] = {0};
    std::fseek(file, (page - 1) * pageSize, SEEK_SET);
    ASSERT_EQ(std::fread(header, 1, sizeof header, file), sizeof header);
    if (header[0] != 0x05) break;  // not an interior table page: the leaf
    page = (long{header[8]} << 24) | (long{header[9]} << 16) | (long{header[10]} << 8) | long{header[11]};
  }
  ASSERT_GT(depth, 0) << "the ledger fits one page: nothing is read before the damage";
  const std::string garbage(static_cast<size_t>(pageSize), '\x5a');
  std::fseek(file, (page - 1) * pageSize, SEEK_SET);
  std::fwrite(garbage.data(), 1, garbage.size(), file);
  std::fclose(file);
  EXPECT_TRUE(OpenDatabase(ConfigDir()));

  const BooksReport books = CheckBooks();
  EXPECT_FALSE(books.checked);
  EXPECT_EQ(books.mismatched, 0);
  EXPECT_EQ(BooksLogLine(books), "插件例子消息 | 积分对账未完成，数据库不可读 原因：database disk image is malformed");
}

}  // namespace
}  // namespace quorvel
