// The books put right after a check, on a real database file: each kind of
// disagreement a tool outside the plug-in leaves, corrected by the balance and
// by the ledger, and the check holding afterwards.
#include "points/books_correction.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "platform/config_dir.h"
#include "points/points_book.h"
#include "shop/shop_database.h"
#include "storage/database.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

class BooksCorrectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigDir() = dir_.Dir();
    EXPECT_TRUE(OpenDatabase(ConfigDir()));
  }
  void TearDown() override {
    PluginDb().Close();
    ConfigDir().clear();
  }
  static void Exec(const std::string& sql) { ASSERT_TRUE(PluginDb().Execute(sql)) << sql; }
  static std::string Rows(const std::string& sql) {
    SqliteDataset ds;
    std::string all;
    if (!ds.Open(sql, PluginDb())) return "<error>";
    while (ds.Next()) {
      std::string v;
      static_cast<void>(ds.ReadField(1, v));
      all += (all.empty() ? "" : " ") + v;
    }
    return all;
  }
  // Three users of the plug-in's own making, then what other tools did to
  // the books: a balance raised, a ledger row deleted between others (its
  // later rows' balances no longer the running sum), a user's row removed.
  static void Shop() {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    for (const char* wxid : {"u_raised", "u_gap", "u_gone", "u_fine"}) {
      ASSERT_TRUE(CreditPoints(wxid, "N", 100, "100", kLedgerTransfer, "1").Done());
      ASSERT_TRUE(ChargeOrder(wxid, "30", "C1").Done());
      ASSERT_TRUE(CreditPoints(wxid, "N", 5, "5", kLedgerCardKey, "K").Done());
    }
    Exec("UPDATE yhxx SET jf='500' WHERE wxid='u_raised'");
    Exec("DELETE FROM jfmx WHERE wxid='u_gap' AND lx='下单扣除'");
    Exec("UPDATE yhxx SET jf='105' WHERE wxid='u_gap'");
    Exec("DELETE FROM yhxx WHERE wxid='u_gone'");
  }
  static std::string Summary(const BooksFindings& f) {
    std::string all;
    for (const BooksMismatch& u : f.mismatches)
      all += u.wxid + ":" + std::to_string(u.balance) + "/" + std::to_string(u.ledger) + (u.hasUser ? "" : "!user") +
             (u.rowsAgree ? "" : "!rows") + " ";
    return all;
  }

  test::TempDir dir_;
};

TEST_F(BooksCorrectionTest, TheCheckNamesEachUserWithTheirFigures) {
  Shop();
  const BooksFindings f = FindBooksMismatches();
  EXPECT_EQ(f.report.users, 3);
  EXPECT_EQ(f.report.mismatched, 3);
  // u_gap: 100 + 5 booked, its last row still says 75.
  EXPECT_EQ(Summary(f), "u_gap:105/105!rows u_gone:0/75!user u_raised:500/75 ");
}

TEST_F(BooksCorrectionTest, EitherWayTheBooksHoldAfterwards) {
  for (const BooksBy by : {BooksBy::Balance, BooksBy::Ledger}) {
    SCOPED_TRACE(by == BooksBy::Balance ? "by the balance" : "by the ledger");
    Exec("DELETE FROM yhxx");
    Exec("DELETE FROM jfmx");
    Shop();
    const std::string fine = Rows("SELECT bd||'|'||ye FROM jfmx WHERE wxid='u_fine' ORDER BY rowid");
    const BooksCorrected done = CorrectBooks(FindBooksMismatches().mismatches, by);
    ASSERT_EQ(done.kind, BooksCorrected::Kind::Done);
    ASSERT_EQ(done.logLines.size(), 3u);
    EXPECT_EQ(CheckBooks().mismatched, 0);
    EXPECT_EQ(Rows("SELECT bd||'|'||ye FROM jfmx WHERE wxid='u_fine' ORDER BY rowid"), fine);  // untouched
    const std::string corrections =
        Rows("SELECT wxid||'|'||bd||'|'||ye||'|'||lx FROM jfmx WHERE gl='对账修正' ORDER BY wxid");
    if (by == BooksBy::Balance) {
      // Balances stay; the ledger books each difference.
      EXPECT_EQ(Rows("SELECT wxid||'='||jf FROM yhxx ORDER BY wxid"), "u_fine=75 u_gap=105 u_raised=500");
      EXPECT_EQ(corrections, "u_gap|0|105|手动调整 u_gone|-75|0|手动调整 u_raised|425|500|手动调整");
      EXPECT_EQ(done.logLines[2], "插件例子消息 | 对账修正（以余额为准）：u_raised 积分500，明细记入425");
    } else {
      // Balances go to the ledger; a removed user has their row again.
      EXPECT_EQ(Rows("SELECT wxid||'='||jf FROM yhxx ORDER BY wxid"), "u_fine=75 u_gap=105 u_gone=75 u_raised=75");
      EXPECT_EQ(corrections, "u_gap|0|105|手动调整 u_gone|0|75|手动调整 u_raised|0|75|手动调整");
      EXPECT_EQ(done.logLines[2], "插件例子消息 | 对账修正（以明细为准）：u_raised 积分由500改为75");
    }
    // The books stay right as chat carries on.
    {
      std::lock_guard<std::recursive_mutex> lock(PluginLock());
      ASSERT_TRUE(ChargeOrder("u_raised", "10", "C2").Done());
    }
    EXPECT_EQ(CheckBooks().mismatched, 0);
  }
}

// A balance that moved after the operator looked: nothing is corrected.
TEST_F(BooksCorrectionTest, BooksThatChangedSinceTheyWereShownAreLeftAlone) {
  Shop();
  const BooksFindings shown = FindBooksMismatches();
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ASSERT_TRUE(CreditPoints("u_raised", "N", 1, "1", kLedgerTransfer, "1").Done());
  }
  const std::string before = Rows("SELECT count(*) FROM jfmx") + Rows("SELECT group_concat(jf) FROM yhxx");
  EXPECT_EQ(CorrectBooks(shown.mismatches, BooksBy::Balance).kind, BooksCorrected::Kind::Stale);
  EXPECT_EQ(Rows("SELECT count(*) FROM jfmx") + Rows("SELECT group_concat(jf) FROM yhxx"), before);
}

// A correction refused partway is undone whole.
TEST_F(BooksCorrectionTest, ACorrectionRefusedPartwayChangesNothing) {
  Shop();
  Exec("CREATE TRIGGER refuse BEFORE INSERT ON jfmx WHEN NEW.wxid='u_raised' BEGIN SELECT RAISE(ABORT,'refused'); END");
  const std::string before = Rows("SELECT count(*) FROM jfmx") + Rows("SELECT group_concat(jf) FROM yhxx");
  const BooksCorrected done = CorrectBooks(FindBooksMismatches().mismatches, BooksBy::Ledger);
  EXPECT_EQ(done.kind, BooksCorrected::Kind::Failed);
  EXPECT_TRUE(done.logLines.empty());
  EXPECT_EQ(Rows("SELECT count(*) FROM jfmx") + Rows("SELECT group_concat(jf) FROM yhxx"), before);
}

}  // namespace
}  // namespace quorvel
