// The orders and the robot kept for each: an order names its robot only while
// its rowid still holds that order, and a file whose record table could not
// be made at open gets it with its next order.
#include <gtest/gtest.h>

#include <mutex>

#include "shop/orders.h"
#include "shop_fixture.h"

namespace quorvel {
namespace {

class OrdersTest : public test::ShopTest {
 protected:
  // The robot of the order at `rowid`, "<missing>" or "<failed>".
  static std::string RobotOf(int64_t rowid) {
    StoredOrder order;
    if (FindOrderById(rowid, order) != Lookup::Found) return "<no order>";
    std::string robot;
    switch (FindOrderRobot(order, robot)) {
      case Lookup::Found: return robot;
      case Lookup::Missing: return "<missing>";
      case Lookup::Failed: return "<failed>";
    }
    return "";
  }
};

TEST_F(OrdersTest, AnOrderKeepsTheRobotThatTookItWhileItsRowidHoldsIt) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  SqliteDB& db = PluginDb();
  ASSERT_TRUE(AddOrder("wxid_a", "A", "加速", "10", "C1", "2026年1月1日", "wxid_bot1"));
  ASSERT_TRUE(AddOrder("wxid_b", "B", "加速", "10", "C2", "2026年1月1日", "wxid_bot2"));
  // An order another tool wrote, with no record.
  ASSERT_TRUE(db.Execute("INSERT INTO 订单列表(微信id,邀请码,状态) VALUES('wxid_c','C3','进行中')"));
  EXPECT_EQ(RobotOf(1), "wxid_bot1");
  EXPECT_EQ(RobotOf(2), "wxid_bot2");
  EXPECT_EQ(RobotOf(3), "<missing>");

  // The last order removed by hand: a new one takes its rowid and its record.
  ASSERT_TRUE(db.Execute("DELETE FROM 订单列表 WHERE rowid=3"));
  ASSERT_TRUE(db.Execute("DELETE FROM 订单列表 WHERE rowid=2"));
  ASSERT_TRUE(AddOrder("wxid_d", "D", "加速", "10", "C4", "2026年1月1日", "wxid_bot4"));
  EXPECT_EQ(RobotOf(2), "wxid_bot4");
  // Another tool's order on a recorded rowid is not that robot's.
  ASSERT_TRUE(db.Execute("DELETE FROM 订单列表 WHERE rowid=2"));
  ASSERT_TRUE(db.Execute("INSERT INTO 订单列表(rowid,微信id,邀请码,状态) VALUES(2,'wxid_e','C5','进行中')"));
  EXPECT_EQ(RobotOf(2), "<missing>");
}

TEST_F(OrdersTest, AFileWithoutTheRecordGetsItWithItsNextOrder) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  SqliteDB& db = PluginDb();
  // As when the file was held by another program all through the enable.
  ASSERT_TRUE(db.Execute("DROP TABLE ddjqr"));
  ASSERT_TRUE(AddOrder("wxid_a", "A", "加速", "10", "C1", "2026年1月1日", "wxid_bot1"));
  EXPECT_EQ(RobotOf(1), "wxid_bot1");
}

TEST_F(OrdersTest, ResultsFindTheOldestOrderInProgressAndTheLatestOfACode) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  for (const char* status : {kOrderCompleted, kOrderInProgress, kOrderInProgress}) {
    ASSERT_TRUE(AddOrder("wxid_a", "A", "加速", "10", "C", "2026年1月1日", "wxid_bot"));
    ASSERT_TRUE(SetOrderStatus(PluginDb().LastInsertRowid(), status));
  }
  StoredOrder order;
  ASSERT_EQ(FindOrderInProgress("C", order), Lookup::Found);
  EXPECT_EQ(order.rowid, 2);
  ASSERT_EQ(FindLatestOrder("C", order), Lookup::Found);
  EXPECT_EQ(order.rowid, 3);
  EXPECT_EQ(FindOrderInProgress("D", order), Lookup::Missing);
  PluginDb().Close();
  EXPECT_EQ(FindOrderInProgress("C", order), Lookup::Failed);
}

TEST_F(OrdersTest, TheListsOfAllOfAStatusAndOfASearch) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  ASSERT_TRUE(AddOrder("wxid_a", "甲", "加速", "10", "AB%1", "2026年1月1日", "wxid_bot"));
  ASSERT_TRUE(AddOrder("wxid_b", "乙", "会员", "20", "AB12", "2026年1月2日", "wxid_bot"));
  ASSERT_TRUE(AddOrder("wxid_c", "abc", "加速", "10", "XY", "2026年1月3日", "wxid_bot"));
  ASSERT_TRUE(SetOrderStatus(2, kOrderFailed));
  // The rowid comes last, after the seven columns.
  const ListQuery all = OrdersList();
  EXPECT_EQ(Rows(all.select, all.columns, all.params),
            (std::vector<std::string>{"wxid_a|甲|加速|10|AB%1|进行中|2026年1月1日|1",
                                      "wxid_b|乙|会员|20|AB12|已失败|2026年1月2日|2",
                                      "wxid_c|abc|加速|10|XY|进行中|2026年1月3日|3"}));
  const ListQuery failed = OrdersListOfStatus(kOrderFailed);
  EXPECT_EQ(Rows(failed.select, 1, failed.params), std::vector<std::string>{"wxid_b"});
  // A search by a part of the code, wxid or nickname, at most `limit` orders.
  struct Case {
    const char* part;
    size_t limit;
    std::vector<std::string> wxids;
  } cases[] = {
      {"AB%", 10, {"wxid_a"}},                     // the code, % as itself
      {"AB", 10, {"wxid_a", "wxid_b", "wxid_c"}},  // the nickname abc too
      {"AB", 2, {"wxid_a", "wxid_b"}},             // the first in table order
      {"WXID_C", 10, {"wxid_c"}},                  // the wxid, ASCII in either case
      {"乙", 10, {"wxid_b"}},                      // the nickname
      {"会员", 10, {}},                            // never the product
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    const ListQuery search = OrdersSearch(c.part, c.limit);
    EXPECT_EQ(search.columns, all.columns);
    EXPECT_EQ(Rows(search.select, 1, search.params), c.wxids);
  }
}

// A status list is in table order whatever share of the orders it holds: a
// large share is read from the table itself, a small one through the index
// by status (which holds them in time order), both sorted by rowid.
TEST_F(OrdersTest, AStatusListIsInTableOrderWhateverItsShare) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  // Thirty orders, later ones taken at earlier times; one in ten failed,
  // two in three completed.
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(AddOrder("wxid_" + std::to_string(i), "n", "加速", "10", "C" + std::to_string(i),
                         "2026年1月" + std::to_string(30 - i) + "日", "wxid_bot"));
    const char* status = i % 10 == 3 ? kOrderFailed : i % 3 != 0 ? kOrderCompleted : nullptr;
    if (status) {
      ASSERT_TRUE(SetOrderStatus(i + 1, status));
    }
  }
  struct Case {
    const char* status;
    bool tableRead;
    size_t count;
  } cases[] = {{kOrderCompleted, true, 18}, {kOrderInProgress, true, 9}, {kOrderFailed, false, 3}, {"别的", false, 0}};
  const ListQuery all = OrdersList();
  const std::vector<std::string> every = Rows(all.select, all.columns, all.params);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    std::vector<std::string> expected;
    for (const std::string& row : every) {
      if (row.find(std::string("|") + c.status + "|") != std::string::npos) expected.push_back(row);
    }
    const ListQuery q = OrdersListOfStatus(c.status);
    EXPECT_EQ(q.select.find("NOT INDEXED") != std::string::npos, c.tableRead);
    EXPECT_EQ(Rows(q.select, q.columns, q.params), expected);
    EXPECT_EQ(expected.size(), c.count);
  }
}

}  // namespace
}  // namespace quorvel
