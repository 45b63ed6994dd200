// "积分明细": the selected user's ledger in a window of its own, newest first.
#include <gtest/gtest.h>

#include "points/points_book.h"
#include "window_fixture.h"

namespace quorvel {
namespace {

const char kUsers[] = "超级列表框_用户";
const char kLedger[] = "超级列表框_积分明细";

class PointsLedgerWindowTest : public test::WindowTest {
 protected:
  // Every kind of change for wxid_a, one transfer for wxid_b.
  void SeedChanges() {
    // The points calls below run under the plugin lock, which is released on return, before a test
    // drives the window.
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    // Balances for wxid_a run 1000, 1050, 1038, 1050: the 12.5 order takes off 12 whole points and
    // its refund puts the same 12 back. A failing ASSERT here ends only this helper; the test body
    // goes on with whatever was seeded.
    ASSERT_TRUE(CreditPoints("wxid_a", "甲", 1000, "1000", kLedgerTransfer, "10").Done());
    ASSERT_TRUE(CreditPoints("wxid_a", "甲", 50, "50", kLedgerCardKey, "TOVUkey").Done());
    ASSERT_TRUE(ChargeOrder("wxid_a", "12.5", "C1").Done());
    ASSERT_TRUE(RefundOrder("wxid_a", "12.5", "C1").Done());
    ASSERT_TRUE(CreditPoints("wxid_b", "乙", 7, "7", kLedgerTransfer, "0.07").Done());
  }
  // The rows without their time column, which is the clock's.
  ListRows LedgerWithoutTimes() {
    Controls* ledger = window_->LedgerUi();
    // A closed window yields one marker row, so a comparison fails readably instead of going
    // through a null pointer.
    if (!ledger) return {{"<closed>"}};
    ListRows rows = ledger->Rows(kLedger);
    for (ListRow& row : rows) {
      // Cell 1 has to look like a date before it is dropped. Cell 0, the row number, stays, so the
      // kind of change moves up to cell 1.
      EXPECT_NE(row[1].find("年"), std::string::npos) << row[1];
      row.erase(row.begin() + 1);
    }
    return rows;
  }
};

TEST_F(PointsLedgerWindowTest, ListsTheSelectedUsersChangesNewestFirst) {
  SeedChanges();
  Page(1);
  Select(kUsers, 0);
  Menu(kUsers, "积分明细");
  // The fourth cell is the balance after that change, so the rows add up when read from the
  // bottom: 1000, then +50, -12 and +12.
  EXPECT_EQ(LedgerWithoutTimes(), (ListRows{{"1", "失败退款", "12", "1050", "C1"},
                                            {"2", "下单扣除", "-12", "1038", "C1"},
                                            {"3", "卡密充值", "50", "1050", "TOVUkey"},
                                            {"4", "转账充值", "1000", "1000", "10"}}));
  EXPECT_EQ(window_->LedgerUi()->Text("标签_积分明细用户"), "微信id：wxid_a    昵称：甲    当前积分：1050");

  // Another user shows in the same window.
  Select(kUsers, 1);
  Menu(kUsers, "积分明细");
  EXPECT_EQ(LedgerWithoutTimes(), (ListRows{{"1", "转账充值", "7", "7", "0.07"}}));
  EXPECT_TRUE(ui_->TakeShown().empty());
}

TEST_F(PointsLedgerWindowTest, WithoutASelectionTheOperatorIsTold) {
  SeedChanges();
  Page(1);
  Menu(kUsers, "积分明细");
  std::vector<UiReport> shown = ui_->TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "系统提示");
  EXPECT_EQ(shown[0].text, "请选择要查看的用户。");
  EXPECT_EQ(shown[0].buttons, MessageButtons::Ok);
  // The message is the whole outcome: no ledger window is left open behind it.
  EXPECT_EQ(window_->LedgerUi(), nullptr);
}

TEST_F(PointsLedgerWindowTest, ClosedByTheOperatorItOpensAgainAndGoesWithTheMainWindow) {
  SeedChanges();
  Page(1);
  Select(kUsers, 1);
  Menu(kUsers, "积分明细");
  ASSERT_NE(window_->LedgerUi(), nullptr);
  EXPECT_EQ(window_->LedgerUi()->OperateClose(), "");
  // LedgerUi is asked again after the close because it turns null then.
  EXPECT_EQ(window_->LedgerUi(), nullptr);
  Select(kUsers, 1);
  Menu(kUsers, "积分明细");
  EXPECT_EQ(LedgerWithoutTimes(), (ListRows{{"1", "转账充值", "7", "7", "0.07"}}));
  EXPECT_EQ(ui_->OperateClose(), "");
  EXPECT_EQ(window_->LedgerUi(), nullptr);
}

}  // namespace
}  // namespace quorvel
