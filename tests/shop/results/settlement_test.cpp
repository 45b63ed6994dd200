// How an order ends: only the very order the operator was shown, nothing at
// all when the database refuses any part of the end (its status, the commit),
// a kept result that stays kept until it can be applied whole, and the user
// told through the robot that took the order, else the one that spoke last.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "host/robots.h"
#include "points/points_book.h"
#include "shop/orders.h"
#include "shop/results/kept_results.h"
#include "shop/results/kept_results_file.h"
#include "shop/results/settlement.h"
#include "shop/shop_fixture.h"

namespace quorvel {
namespace {

class SettlementTest : public test::ShopTest {
 protected:
  // Nothing kept by one test reaches the next.
  void TearDown() override {
    KeptResultsAt(PluginMoment::Stopping);
    test::ShopTest::TearDown();
  }
  // Alice paid 10 for order X2 (rowid 1), taken by `robot`.
  void SeedOrder(const std::string& robot = "wxid_took") {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ASSERT_TRUE(CreditPoints("wxid_a", "Alice", 100, "100", kLedgerTransfer, "1").Done());
    ASSERT_TRUE(ChargeOrder("wxid_a", "10", "X2").Done());
    ASSERT_TRUE(AddOrder("wxid_a", "Alice", "加速", "10", "X2", "2026年1月3日", robot));
  }
  // The orders, the balances, the ledger and the applied marks, as one text.
  static std::string State() {
    std::string all;
    for (const std::string& row : Rows("SELECT rowid||'|'||状态 FROM 订单列表 ORDER BY rowid")) all += row + " ";
    for (const std::string& row : Rows("SELECT wxid||'|'||jf FROM yhxx")) all += row + " ";
    for (const std::string& row : Rows("SELECT bd||'|'||lx FROM jfmx ORDER BY rowid")) all += row + " ";
    for (const std::string& row : Marks()) all += "mark:" + row + " ";
    return all;
  }
  // The kept results marked applied (zcjg is made when first needed).
  static std::vector<std::string> Marks() {
    if (Rows("SELECT 1 FROM sqlite_master WHERE name='zcjg'").empty()) return {};
    return Rows("SELECT id FROM zcjg");
  }
  SettledByHand ByHandNow(int64_t rowid, const std::string& wxid, const std::string& code, ByHand action) {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    return SettleByHand(rowid, wxid, code, action, Settings{});
  }
  // The results in the kept results' file.
  std::vector<KeptResult> InFile() {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    std::vector<KeptResult> kept;
    std::string error;
    EXPECT_TRUE(ReadKeptResults(kept, error)) << error;
    return kept;
  }
};

// Codes are reused and rowids may be taken over by a later order: the
// operator's action names the order by its rowid, its user and its code.
TEST_F(SettlementTest, ByHandEndsOnlyTheOrderTheOperatorWasShown) {
  SeedOrder();
  const std::string before = State();
  struct Case {
    const char* wxid;
    const char* code;
  } others[] = {
      {"wxid_a", "X1"},  // the same user's other order took the rowid
      {"wxid_b", "X2"},  // another user's order of the same code
  };
  for (const Case& c : others) {
    for (ByHand action : {ByHand::Complete, ByHand::Refund}) {
      SCOPED_TRACE(std::string(c.wxid) + " " + c.code);
      const SettledByHand done = ByHandNow(1, c.wxid, c.code, action);
      EXPECT_EQ(done.kind, SettledByHand::Kind::Gone);
      EXPECT_EQ(State(), before);
    }
  }
  const SettledByHand done = ByHandNow(1, "wxid_a", "X2", ByHand::Refund);
  EXPECT_EQ(done.kind, SettledByHand::Kind::Done);
  EXPECT_TRUE(done.refunded);
  EXPECT_EQ(Rows("SELECT 状态 FROM 订单列表"), std::vector<std::string>{"已失败"});
  EXPECT_EQ(Rows("SELECT jf FROM yhxx"), std::vector<std::string>{"100"});
}

// Another program reading the file keeps SQLite from committing: the end is
// refused whole and nothing is reported done.
TEST_F(SettlementTest, ACommitAnotherReaderRefusesEndsNothing) {
  SeedOrder();
  const std::string before = State();
  {
    SqliteDB reader;
    ASSERT_TRUE(reader.Open(dir_.File("tovu.db")));
    ASSERT_TRUE(reader.Execute("BEGIN"));
    ASSERT_TRUE(reader.Execute("SELECT count(*) FROM 订单列表"));  // its read lock lasts until its transaction ends
    for (ByHand action : {ByHand::Complete, ByHand::Refund}) {
      const SettledByHand done = ByHandNow(1, "wxid_a", "X2", action);
      EXPECT_EQ(done.kind, SettledByHand::Kind::Failed);
      EXPECT_EQ(done.failure.kind, DbErrorKind::Busy);
    }
    ASSERT_TRUE(reader.Execute("ROLLBACK"));
  }
  EXPECT_EQ(State(), before);
  EXPECT_EQ(ByHandNow(1, "wxid_a", "X2", ByHand::Complete).kind, SettledByHand::Kind::Done);
  EXPECT_EQ(Rows("SELECT 状态 FROM 订单列表"), std::vector<std::string>{"已完成"});
}

// A kept failure result whose order's status the database refuses to change
// stays kept, in its file and unmarked, and pays nothing back; once the
// status can change it is applied once, whole.
TEST_F(SettlementTest, AKeptResultWhoseStatusIsRefusedStaysKeptWithoutARefund) {
  SeedOrder();
  ASSERT_TRUE(Exec("CREATE TRIGGER refuse BEFORE UPDATE OF 状态 ON 订单列表 BEGIN SELECT RAISE(ABORT,'refused'); END"));
  const std::string before = State();
  const OrderResult failure{false, "X2", "wxid_bot", "wxid_f", "加速"};
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    TakeOrderResult(failure, Settings{});
  }
  ASSERT_EQ(InFile().size(), 1u);
  // Each later event tries again: the kept result now goes with its mark.
  for (int event = 0; event < 2; ++event) {
    KeptResultsAt(PluginMoment::AnyEvent);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(InFile().size(), 1u);
  }

  ASSERT_TRUE(Exec("DROP TRIGGER refuse"));
  KeptResultsAt(PluginMoment::AnyEvent);
  EXPECT_EQ(Rows("SELECT 状态 FROM 订单列表"), std::vector<std::string>{"已失败"});
  EXPECT_EQ(Rows("SELECT jf FROM yhxx"), std::vector<std::string>{"100"});
  EXPECT_EQ(Rows("SELECT count(*) FROM jfmx WHERE lx='失败退款'"), std::vector<std::string>{"1"});
  EXPECT_TRUE(InFile().empty());
  EXPECT_TRUE(Marks().empty());  // forgotten once none is kept
}

// A code no order could hold (not GBK text, as every stored code is) is no
// database fault to wait out: kept, it would hold up every result behind it.
TEST_F(SettlementTest, AResultWhoseCodeIsNoTextIsIgnoredAndHoldsUpNoOther) {
  SeedOrder();
  for (const char* bad : {"X2\x81", "\xff\xfe"}) {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    TakeOrderResult({false, bad, "wxid_bot", "wxid_f", "加速"}, Settings{});
  }
  EXPECT_TRUE(InFile().empty());
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    TakeOrderResult({false, "X2", "wxid_bot", "wxid_f", "加速"}, Settings{});
  }
  EXPECT_EQ(Rows("SELECT 状态 FROM 订单列表"), std::vector<std::string>{"已失败"});
  EXPECT_EQ(Rows("SELECT jf FROM yhxx"), std::vector<std::string>{"100"});
  EXPECT_TRUE(InFile().empty());
}

TEST_F(SettlementTest, TheUserIsToldThroughTheRobotThatTookTheOrderElseTheLastThatSpoke) {
  struct Case {
    const char* recorded;  // nullptr: no record (an order from before records)
    const char* lastSpoke;
    const char* told;
  } cases[] = {
      {"wxid_took", "wxid_last", "wxid_took"},
      {"", "wxid_last", "wxid_last"},  // an empty record names no robot
      {nullptr, "wxid_last", "wxid_last"},
      {"", "", ""},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.recorded ? c.recorded : "(none)") + " / " + c.lastSpoke);
    ASSERT_TRUE(Exec("DELETE FROM 订单列表"));
    ASSERT_TRUE(Exec("DELETE FROM ddjqr"));
    ASSERT_TRUE(Exec("INSERT INTO 订单列表 VALUES('wxid_a','Alice','加速','10','X2','进行中','2026年1月3日')"));
    if (c.recorded) {
      ASSERT_TRUE(Exec("INSERT INTO ddjqr VALUES(last_insert_rowid(),'X2','wxid_a',?)", {c.recorded}));
    }
    ForgetRobots();
    if (*c.lastSpoke) NoteRobotSpoke(c.lastSpoke);
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    StoredOrder order;
    ASSERT_EQ(FindOrderInProgress("X2", order), Lookup::Found);
    std::string robot = "stale";
    ASSERT_EQ(RobotForOrder(order, robot), Lookup::Found);
    EXPECT_EQ(robot, c.told);
  }
  ForgetRobots();
}

}  // namespace
}  // namespace quorvel
