// "经营统计": the shop's figures from the ledger and the orders, by the local
// dates in their time texts, in a window of its own opened from the orders list.
#include <gtest/gtest.h>

#include "shop/shop_figures.h"
#include "text/text_rules.h"
#include "window/pages/statistics_window.h"
#include "window_fixture.h"

namespace quorvel {
namespace {

const char kOrders[] = "超级列表框_订单";
const char kFigures[] = "超级列表框_经营统计";

class StatisticsWindowTest : public test::WindowTest {
 protected:
  // The time text of a moment `days` days ago, at 9:30 or at midnight.
  static std::string DaysAgo(int days, bool midnight = false) {
    LocalDateTime t = DaysBefore(NowLocal(), days);
    if (!midnight) {
      t.hour = 9;
      t.minute = 30;
    }
    return TimeText(t);
  }
  static void Ledger(const std::string& kind, const std::string& change, const std::string& reference, int days) {
    ASSERT_TRUE(Exec("INSERT INTO jfmx(wxid,bd,ye,lx,gl,sj) VALUES('u',?,'0',?,?,?)",
                     {change, kind, reference, DaysAgo(days, days % 2 == 0)}));
  }
  static void Order(const std::string& status, int days) {
    ASSERT_TRUE(Exec("INSERT INTO 订单列表(微信id,状态,时间) VALUES('u',?,?)", {status, DaysAgo(days)}));
  }
};

TEST_F(StatisticsWindowTest, FiguresForEachPeriodFromTheLedgerAndTheOrders) {
  EXPECT_TRUE(Exec("INSERT INTO yhxx(wxid,name,jf) VALUES('u1','a','100'),('u2','b','23'),('u3','c','0')"));
  // Transfers: the reference is the amount in yuan; 0.1 + 0.2 must come to 0.3 exactly.
  Ledger("转账充值", "10", "0.1", 0);
  Ledger("转账充值", "20", "0.2", 0);
  Ledger("转账充值", "125", "12.5", 3);
  Ledger("转账充值", "1000", "100", 10);
  Ledger("转账充值", "7", "0.07", 40);
  Ledger("卡密充值", "50", "TOVUk1", 6);
  Ledger("卡密充值", "30", "TOVUk2", 7);  // the 8th day back: not in the last 7
  Ledger("下单扣除", "-12", "C1", 0);
  Ledger("失败退款", "12", "C1", 1);
  Ledger("手动调整", "999", "补记", 0);  // neither money nor an order
  Order("进行中", 0);
  Order("已完成", 2);
  Order("已失败", 29);
  Order("已失败", 30);  // the 31st day back
  Page(4);
  Menu(kOrders, "经营统计");
  Controls* stats = window_->StatisticsUi();
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->Rows(kFigures), (ListRows{{"今日", "0.3", "0", "1", "0", "0", "1", "12", "0"},
                                             {"近7日", "12.8", "50", "2", "1", "0", "1", "12", "12"},
                                             {"近30日", "112.8", "80", "3", "1", "1", "1", "12", "12"},
                                             {"全部", "112.87", "80", "4", "1", "2", "1", "12", "12"}}));
  EXPECT_EQ(stats->Text("标签_积分负债"), "用户数：3，积分余额合计：123");
  const std::string chart = stats->Text("图表_近30日转账收入");
  const LocalDateTime today = NowLocal(), tenDays = DaysBefore(today, 10);
  EXPECT_EQ(chart.substr(chart.rfind("\r\n") + 2), std::to_string(today.month) + "月" + std::to_string(today.day) + "日 0.3");
  EXPECT_NE(chart.find(std::to_string(tenDays.month) + "月" + std::to_string(tenDays.day) + "日 100\r\n"), std::string::npos);
  EXPECT_EQ(std::count(chart.begin(), chart.end(), '\n'), 29);

  // Opened again, it reads the figures afresh into the same window.
  Order("已完成", 0);
  Menu(kOrders, "经营统计");
  EXPECT_EQ(window_->StatisticsUi(), stats);
  EXPECT_EQ(stats->Rows(kFigures)[0][3], "2");
  EXPECT_EQ(ui_->OperateClose(), "");
  EXPECT_EQ(window_->StatisticsUi(), nullptr);
}

// What users hold is each balance as chat reads it: a balance the SQL cast
// would read otherwise must not change what the shop is shown to owe.
TEST_F(StatisticsWindowTest, PointsHeldCountEachBalanceAsChatReadsIt) {
  const struct {
    const char* stored;
    int64_t read;
  } balances[] = {
      {"１００", 100},          // full-width, as a card key's face value may be
      {"２３.５", 23},          // full-width, then a fraction
      {" +7", 7},               // space and sign
      {"12abc", 12},            // digits up to the first other character
      {"3000000000", 2147483647},  // past the range: chat reads the limit
      {"-5", -5},
      {"", 0},
  };
  int64_t expected = 0;
  for (const auto& balance : balances) {
    ASSERT_TRUE(Exec("INSERT INTO yhxx(wxid,name,jf) VALUES('u','n',?)", {std::string(balance.stored)}));
    EXPECT_EQ(TextToInt(balance.stored), balance.read) << balance.stored;
    expected += balance.read;
  }
  Page(4);
  Menu(kOrders, "经营统计");
  Controls* stats = window_->StatisticsUi();
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->Text("标签_积分负债"), "用户数：7，积分余额合计：" + std::to_string(expected));
}

TEST_F(StatisticsWindowTest, AnEmptyShopShowsZeros) {
  Page(4);
  Menu(kOrders, "经营统计");
  Controls* stats = window_->StatisticsUi();
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->Rows(kFigures)[3], (ListRow{"全部", "0", "0", "0", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(stats->Text("标签_积分负债"), "用户数：0，积分余额合计：0");
  EXPECT_TRUE(ui_->TakeShown().empty());
}


// A day is its whole date: the 1st must not take in the 10th to the 19th, nor
// the 2nd the 20s, whatever day the test runs on.
TEST_F(StatisticsWindowTest, EachDayCountsOnlyItsOwnRows) {
  const LocalDateTime today{2026, 3, 12};
  const struct {
    int month, day;
  } days[] = {{2, 10}, {2, 11}, {2, 21}, {3, 1}, {3, 2}, {3, 3}, {3, 10}, {3, 11}, {3, 12}};
  for (const auto& d : days) {
    // Each day's income in yuan is its day of the month, so a day counted twice shows.
    const std::string time = TimeText({2026, d.month, d.day, 9, 30, 0});
    ASSERT_TRUE(Exec("INSERT INTO jfmx(wxid,bd,ye,lx,gl,sj) VALUES('u','1','0','转账充值',?,?)",
                     {std::to_string(d.day), time}));
    ASSERT_TRUE(Exec("INSERT INTO 订单列表(微信id,状态,时间) VALUES('u','已完成',?)", {time}));
  }
  const ShopFigures figures = ReadShopFigures(today);
  ASSERT_TRUE(figures.read);
  std::vector<std::string> income;
  for (const DayIncome& day : figures.last30DaysIncome)
    if (day.transferFen != 0) income.push_back(day.label + " " + YuanText(day.transferFen));
  EXPECT_EQ(income, (std::vector<std::string>{"2月11日 11", "2月21日 21", "3月1日 1", "3月2日 2", "3月3日 3",
                                              "3月10日 10", "3月11日 11", "3月12日 12"}));
  EXPECT_EQ(figures.last30DaysIncome.front().label, "2月11日");
  EXPECT_EQ(figures.today.transferFen, 1200);
  EXPECT_EQ(figures.today.orders, 1);
  EXPECT_EQ(figures.last7Days.transferFen, 3300);
  EXPECT_EQ(figures.last7Days.orders, 3);
  EXPECT_EQ(figures.last30Days.transferFen, 7100);
  EXPECT_EQ(figures.last30Days.completed, 8);
  EXPECT_EQ(figures.allTime.orders, 9);
}

}  // namespace
}  // namespace quorvel
