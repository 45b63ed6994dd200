/*
 * Fills the users and orders lists from rows written straight to the database and checks what the
 * window shows. Seeding comes before Page, because visiting a page reads its list; later SQL shows
 * only after a refresh, a new visit or a choice in the status box. Answers are queued before the
 * menu action that asks for them, and TakeShown then hands over the messages it raised.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "settings/settings.h"
#include "window_fixture.h"

namespace quorvel {
namespace {

const char kUsers[] = "超级列表框_用户";
const char kOrders[] = "超级列表框_订单";

class UsersPageTest : public test::WindowTest {
 protected:
  // wxid_a is there twice under two names, so a test can tell an action on the account from one on
  // a single row.
  void SeedUsers() {
    EXPECT_TRUE(Exec("INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_a','甲','90')"));
    EXPECT_TRUE(Exec("INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_b','乙','5')"));
    EXPECT_TRUE(Exec("INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_a','甲2','1')"));
  }
};

TEST_F(UsersPageTest, FillListsEveryUserWithAnEmptyNote) {
  SeedUsers();
  Page(1);
  EXPECT_EQ(Rows(kUsers), (ListRows{{"1", "wxid_a", "甲", "90", "", ""},
                                    {"2", "wxid_b", "乙", "5", "", ""},
                                    {"3", "wxid_a", "甲2", "1", "", ""}}));
}

TEST_F(UsersPageTest, MenuWithoutASelection) {
  SeedUsers();
  Page(1);
  EXPECT_TRUE(Exec("DELETE FROM yhxx WHERE wxid='wxid_b'"));
  Menu(kUsers, "刷新用户");  // needs no selection
  EXPECT_EQ(Rows(kUsers).size(), 2u);
  EXPECT_TRUE(ui_->TakeShown().empty());
  // The rows leave the table but not the list, which still shows two, so the refusal below comes
  // from the missing selection and not from an empty list.
  EXPECT_TRUE(Exec("DELETE FROM yhxx WHERE wxid='wxid_a'"));
  Menu(kUsers, "删除用户");
  std::vector<UiReport> shown = ui_->TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "请选择要删除的用户。");
  EXPECT_EQ(shown[0].buttons, MessageButtons::Ok);
  Select(kUsers, 0);
  Menu(kUsers, "刷新用户");
  EXPECT_EQ(Rows(kUsers).size(), 0u);
}

TEST_F(UsersPageTest, DeleteRemovesEveryRowOfTheAccountOnlyOnOk) {
  SeedUsers();
  EXPECT_TRUE(Exec("INSERT INTO 订单列表(微信id,状态) VALUES('wxid_a','进行中')"));
  Page(1);
  // Row 2 is 甲2, the second row of wxid_a. The delete goes by account, so 甲 at row 0 goes with it
  // and 乙 moves up from number 2 to 1.
  Select(kUsers, 2);
  ui_->QueueAnswer(false);
  Menu(kUsers, "删除用户");
  std::vector<UiReport> shown = ui_->TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "确定要删除选定用户吗？");
  EXPECT_EQ(shown[0].buttons, MessageButtons::OkCancel);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM yhxx"), 3);

  Select(kUsers, 2);
  ui_->QueueAnswer(true);
  Menu(kUsers, "删除用户");
  EXPECT_EQ(Rows(kUsers), (ListRows{{"1", "wxid_b", "乙", "5", "", ""}}));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM 订单列表"), 1);
}

class OrdersPageTest : public test::WindowTest {
 protected:
  // The code tells the status: code0 and code3 are in progress, code1 is completed and code2
  // failed.
  void SeedOrders() {
    const char* statuses[] = {"进行中", "已完成", "已失败", "进行中"};
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(Exec("INSERT INTO 订单列表(微信id,微信昵称,订单名称,订单价格,邀请码,状态,时间) VALUES(?,?,?,?,?,?,?)",
           {"wxid_" + std::to_string(i), std::string("昵称"), std::string("商品"), std::string("10"),
            "code" + std::to_string(i), std::string(statuses[i]), std::string("2024年3月5日")}));
  }
  std::vector<std::string> Codes() {
    std::vector<std::string> codes;
    for (const ListRow& r : Rows(kOrders)) codes.push_back(r[5]);
    return codes;
  }
};

TEST_F(OrdersPageTest, EveryVisitListsAllOrders) {
  SeedOrders();
  Page(4);
  ASSERT_EQ(Rows(kOrders).size(), 4u);
  EXPECT_EQ(Rows(kOrders)[0],
            (ListRow{"1", "wxid_0", "昵称", "商品", "10", "code0", "进行中", "2024年3月5日"}));
  EXPECT_TRUE(Exec("DELETE FROM 订单列表 WHERE 邀请码='code0'"));
  Page(0);
  Page(4);
  EXPECT_EQ(Rows(kOrders).size(), 3u);
}

TEST_F(OrdersPageTest, FilterByStatusAndSwitchBackListsAll) {
  SeedOrders();
  Page(4);
  struct Case {
    int index;
    std::vector<std::string> codes;
  };
  for (const Case& c : {Case{1, {"code0", "code3"}}, Case{2, {"code1"}}, Case{3, {"code2"}},
                        Case{0, {"code0", "code1", "code2", "code3"}}}) {
    Choose("组合框_订单状态", c.index);
    EXPECT_EQ(Codes(), c.codes) << c.index;
    // Numbers count the rows shown, not those in the table: under item 1, code3 is the table's
    // fourth order but number 2.
    for (size_t i = 0; i < Rows(kOrders).size(); ++i) EXPECT_EQ(Rows(kOrders)[i][0], std::to_string(i + 1));
  }
  Choose("组合框_订单状态", 3);
  Page(1);
  Page(4);
  EXPECT_EQ(Codes().size(), 4u);
  // The box keeps item 3 although the new visit listed all four orders, so box and list may
  // disagree until the next choice.
  EXPECT_EQ(ui_->ComboIndex("组合框_订单状态"), 3);
}

TEST_F(OrdersPageTest, NoOrdersGivesEmptyListsAndAFailedFilterKeepsTheList) {
  Page(4);
  for (int i = 0; i < 4; ++i) {
    Choose("组合框_订单状态", i);
    EXPECT_TRUE(Rows(kOrders).empty());
  }
  SeedOrders();
  Page(0);
  Page(4);
  {
    // The connection is shared, so it is closed under the plugin's lock. A filter that worked
    // would leave two rows, code0 and code3; four means the old list stayed.
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    PluginDb().Close();
  }
  Choose("组合框_订单状态", 1);
  EXPECT_EQ(Rows(kOrders).size(), 4u);
}

// Now, for as long as it lives.
class FixedClock {
 public:
  explicit FixedClock(const LocalDateTime& now) { FixNowLocalForTests(now); }
  // Also runs when an ASSERT leaves the test early. A copy would release the clock too soon when
  // it died, hence no copying.
  ~FixedClock() { FixNowLocalForTests(std::nullopt); }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
};

// "超时订单": the orders in progress longer than the settings' hours, by the
// time each was taken, numbered like the other items and in the table's order.
TEST_F(OrdersPageTest, OverdueItemListsOrdersInProgressPastTheHours) {
  // The limit starts out at 24 hours, which from here reaches back to noon on 5 March: code3 lies
  // exactly on it and is not overdue, code5 is one second past it and is. A date without a time
  // counts from midnight.
  FixedClock clock({2024, 3, 6, 12, 0, 0});
  struct Order {
    const char* status;
    const char* time;
  } orders[] = {
      {"进行中", "2024年3月5日"},                // code0: 36 hours
      {"已完成", "2024年3月1日"},
      {"进行中", "2024年3月6日11时"},            // code2: 1 hour
      {"进行中", "2024年3月5日12时"},            // code3: exactly 24 hours
      {"进行中", "昨天"},                        // code4: unreadable
      {"进行中", "2024年3月5日11时59分59秒"},    // code5
      {"已失败", "2024年3月1日"},
  };
  for (int i = 0; i < 7; ++i)
    EXPECT_TRUE(Exec("INSERT INTO 订单列表(微信id,微信昵称,订单名称,订单价格,邀请码,状态,时间) VALUES(?,'昵称','商品','10',?,?,?)",
         {"wxid_" + std::to_string(i), "code" + std::to_string(i), std::string(orders[i].status),
          std::string(orders[i].time)}));
  Page(4);
  Choose("组合框_订单状态", 4);
  EXPECT_EQ(Rows(kOrders), (ListRows{{"1", "wxid_0", "昵称", "商品", "10", "code0", "进行中", "2024年3月5日"},
                                     {"2", "wxid_5", "昵称", "商品", "10", "code5", "进行中",
                                      "2024年3月5日11时59分59秒"}}));
  // The hours are read at each choice.
  ASSERT_TRUE(WriteSetting("订单超时小时", "1"));
  Choose("组合框_订单状态", 0);
  Choose("组合框_订单状态", 4);
  // At 1 hour, code3 comes in while code2, exactly one hour old, stays out. The unreadable time of
  // code4 is not overdue under any of the limits.
  EXPECT_EQ(Codes(), (std::vector<std::string>{"code0", "code3", "code5"}));
  ASSERT_TRUE(WriteSetting("订单超时小时", "720"));
  Choose("组合框_订单状态", 0);
  Choose("组合框_订单状态", 4);
  EXPECT_TRUE(Rows(kOrders).empty());
}

}  // namespace
}  // namespace quorvel
