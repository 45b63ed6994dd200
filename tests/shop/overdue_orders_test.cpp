// The orders in progress for longer than the settings' hours, on a real
// tovu.db: which orders count (status, age, the time's forms, the boundary),
// and the log line at enable and once on each new day.
#include "shop/overdue_orders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shop_fixture.h"
#include "settings/settings.h"

namespace quorvel {
namespace {

class OverdueOrdersTest : public test::ShopTest {
 protected:
  // The day the notices remember lives outside the fixture, so it is cleared before the base
  // teardown. Otherwise a test that enabled them would leave them on for the next test in the same
  // process.
  void TearDown() override {
    EndOverdueOrdersNotices();
    ShopTest::TearDown();
  }

  // Inserts by column position, so the seven values must follow the table's own column order. The
  // time is a SqlValue so that a test can store NULL as well as text. A failed insert ends only
  // this helper, and the calling test runs on.
  static void AddOrder(const std::string& code, const std::string& status, const SqlValue& time) {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ASSERT_TRUE(PluginDb().Execute("INSERT INTO 订单列表 VALUES('wxid_a','甲','商品','10',?,?,?)", {code, status, time}));
  }

  // The codes of the overdue orders, as the orders page reads them.
  static std::vector<std::string> OverdueCodes(const LocalDateTime& now, int hours) {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    const OrderCondition c = OverdueOrdersCondition(now, hours);
    std::vector<std::string> codes;
    SqliteDataset ds;
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(ds.Open("SELECT 邀请码 FROM 订单列表 WHERE " + c.where + " ORDER BY rowid", PluginDb(), c.params));
    while (ds.Next()) {
      std::string code;
      ds.ReadField(1, code);
      codes.push_back(code);
    }
    // Next() also ends the loop on a read error. Without this check a list cut short would pass
    // for a complete one.
    EXPECT_FALSE(ds.Failed());
    return codes;
  }

};

const LocalDateTime kMarch10Noon{2024, 3, 10, 12, 0, 0};

TEST_F(OverdueOrdersTest, OnlyOrdersInProgressOlderThanTheHoursCount) {
  // Month and day carry no leading zero, so comparing the texts would not give the age: "3月3日"
  // sorts after "3月10日" although it is a week earlier.
  AddOrder("week", "进行中", std::string("2024年3月3日8时5分3秒"));
  AddOrder("done", "已完成", std::string("2024年3月1日"));
  AddOrder("failed", "已失败", std::string("2024年3月1日"));
  AddOrder("hour", "进行中", std::string("2024年3月10日11时"));
  AddOrder("exact", "进行中", std::string("2024年3月9日12时"));  // exactly 24 hours
  AddOrder("over", "进行中", std::string("2024年3月9日11时59分59秒"));
  AddOrder("midnight", "进行中", std::string("2024年3月9日"));       // 36 hours
  AddOrder("today", "进行中", std::string("2024年3月10日"));         // 12 hours
  AddOrder("dashes", "进行中", std::string("2024-03-01 08:00:00"));  // unreadable
  AddOrder("empty", "进行中", std::string(""));
  AddOrder("null", "进行中", nullptr);
  AddOrder("zero", "进行中", std::string("2024年3月1日0时"));         // not a form TimeText writes
  AddOrder("future", "进行中", std::string("2024年3月11日"));
  AddOrder("new year", "进行中", std::string("2023年12月31日23时"));
  // An order counts when its time is strictly before `now` less the hours. At noon on March 10
  // with 24 hours the limit is March 9 12:00:00: "over", a second earlier, counts and "exact" does
  // not until `now` moves on a second. 720 hours from April 8 noon reach back to that same limit,
  // so the first case's orders return.
  struct Case {
    LocalDateTime now;
    int hours;
    std::vector<std::string> codes;
  } cases[] = {
      {kMarch10Noon, 24, {"week", "over", "midnight", "new year"}},
      {kMarch10Noon, 1, {"week", "exact", "over", "midnight", "today", "new year"}},
      {kMarch10Noon, 12, {"week", "exact", "over", "midnight", "new year"}},  // "today" exactly 12
      {kMarch10Noon, 720, {"new year"}},
      {{2024, 3, 10, 12, 0, 1}, 24, {"week", "exact", "over", "midnight", "new year"}},
      {{2024, 1, 1, 0, 30, 0}, 1, {"new year"}},  // over the year's end
      {{2024, 1, 1, 0, 0, 0}, 1, {}},
      {{2024, 4, 8, 12, 0, 0}, 720, {"week", "over", "midnight", "new year"}},  // 30 days
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TimeText(c.now) + " " + std::to_string(c.hours));
    EXPECT_EQ(OverdueCodes(c.now, c.hours), c.codes);
    // Starts at -1 so that a call which succeeds without setting the count fails even where no
    // order is expected.
    int64_t count = -1;
    {
      std::lock_guard<std::recursive_mutex> lock(PluginLock());
      ASSERT_TRUE(CountOverdueOrders(c.now, c.hours, count));
    }
    EXPECT_EQ(count, static_cast<int64_t>(c.codes.size()));
    // The orders list of "超时订单" holds the same orders.
    const ListQuery list = OverdueOrdersList(c.now, c.hours);
    std::vector<std::string> listed;
    for (const std::string& row : Rows(list.select, 5, list.params)) {
      size_t code = 0;  // after 微信id, 微信昵称, 订单名称 and 订单价格
      // Each round moves past one more bar. For "wxid_a|甲|商品|10|week" the byte offset goes 7, 11,
      // 18, 21, and the rest is "week". This holds because the stored values contain no bar and
      // only five columns are read.
      for (int column = 0; column < 4; ++column) code = row.find('|', code) + 1;
      listed.push_back(row.substr(code));
    }
    EXPECT_EQ(listed, c.codes);
  }
}

TEST_F(OverdueOrdersTest, ACountThatCannotBeReadFails) {
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    PluginDb().Close();
    int64_t count = 7;
    EXPECT_FALSE(CountOverdueOrders(kMarch10Noon, 24, count));
  }
  // An unreadable database gets a line of its own, because an empty text would read as no overdue
  // orders.
  EXPECT_EQ(OverdueOrdersNoticeAtEnable(kMarch10Noon), "插件例子消息 | 超时订单检查未完成，数据库不可读 原因：数据库未打开");
}

TEST_F(OverdueOrdersTest, TheNoticeAtEnableCountsWithTheSettingsHours) {
  EXPECT_EQ(OverdueOrdersNoticeAtEnable(kMarch10Noon), "");  // no orders
  AddOrder("a", "进行中", std::string("2024年3月8日12时"));   // 48 hours
  AddOrder("b", "进行中", std::string("2024年3月9日"));       // 36 hours
  AddOrder("c", "已完成", std::string("2024年3月1日"));
  EXPECT_EQ(OverdueOrdersNoticeAtEnable(kMarch10Noon), "插件例子消息 | 有2个订单进行中已超过24小时，请在订单列表中处理");
  // The new hours apply at the next call: at 40 the 36-hour order drops out, and at 48 the other
  // is exactly at the limit and drops out too.
  ASSERT_TRUE(WriteSetting("订单超时小时", "40"));
  EXPECT_EQ(OverdueOrdersNoticeAtEnable(kMarch10Noon), "插件例子消息 | 有1个订单进行中已超过40小时，请在订单列表中处理");
  ASSERT_TRUE(WriteSetting("订单超时小时", "48"));
  EXPECT_EQ(OverdueOrdersNoticeAtEnable(kMarch10Noon), "");
  ASSERT_TRUE(WriteSetting("订单超时小时", "0"));  // out of range: 24
  EXPECT_EQ(OverdueOrdersNoticeAtEnable(kMarch10Noon), "插件例子消息 | 有2个订单进行中已超过24小时，请在订单列表中处理");
}

TEST_F(OverdueOrdersTest, ANewDayGivesItsLineOnceAndOnlyWhileEnabled) {
  AddOrder("a", "进行中", std::string("2024年3月1日"));
  const std::string line = "插件例子消息 | 有1个订单进行中已超过24小时，请在订单列表中处理";
  EXPECT_EQ(OverdueOrdersNoticeOnNewDay(kMarch10Noon), "");  // not enabled yet
  EXPECT_EQ(OverdueOrdersNoticeAtEnable(kMarch10Noon), line);
  EXPECT_EQ(OverdueOrdersNoticeOnNewDay({2024, 3, 10, 23, 59, 59}), "");
  EXPECT_EQ(OverdueOrdersNoticeOnNewDay({2024, 3, 11, 0, 0, 0}), line);
  EXPECT_EQ(OverdueOrdersNoticeOnNewDay({2024, 3, 11, 9, 0, 0}), "");
  // A day with none overdue still counts as its day.
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ASSERT_TRUE(PluginDb().Execute("UPDATE 订单列表 SET 状态='已完成'"));
  }
  // This silent call uses up March 12, which is why order "b", added next, is not reported until
  // the 13th.
  EXPECT_EQ(OverdueOrdersNoticeOnNewDay({2024, 3, 12, 8, 0, 0}), "");
  AddOrder("b", "进行中", std::string("2024年3月1日"));
  EXPECT_EQ(OverdueOrdersNoticeOnNewDay({2024, 3, 12, 9, 0, 0}), "");
  EXPECT_EQ(OverdueOrdersNoticeOnNewDay({2024, 3, 13, 9, 0, 0}), line);
  // The 14th is a new day and "b" is still overdue, so only the ended notices keep the next call
  // silent.
  EndOverdueOrdersNotices();
  EXPECT_EQ(OverdueOrdersNoticeOnNewDay({2024, 3, 14, 9, 0, 0}), "");
}

TEST_F(OverdueOrdersTest, EventsRacingIntoANewDayLogItOnce) {
  AddOrder("a", "进行中", std::string("2024年3月1日"));
  // Sets the remembered day to March 10. Without it the notices would not be enabled and every
  // thread would get an empty text.
  OverdueOrdersNoticeAtEnable(kMarch10Noon);
  std::atomic<int> lines{0};
  std::vector<std::thread> events;
  for (int i = 0; i < 8; ++i)
    events.emplace_back([&lines] { lines += !OverdueOrdersNoticeOnNewDay({2024, 3, 11, 0, 0, 1}).empty(); });
  for (std::thread& t : events) t.join();
  // Zero would mean the new day was missed. More than one would mean two threads both saw the old
  // day before either recorded the new one.
  EXPECT_EQ(lines.load(), 1);
}

}  // namespace
}  // namespace quorvel
