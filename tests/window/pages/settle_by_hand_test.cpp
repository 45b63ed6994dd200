// The operator's end of an order stuck in progress: 手动完成 and 手动退款 on
// the orders list act on that very order, book a refund like a failure
// result does, and change nothing when the order moved on or the file is held.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "held_database.h"
#include "points/books_check.h"
#include "points/points_book.h"
#include "shop/orders.h"
#include "window_fixture.h"

namespace quorvel {
namespace {

const char kOrders[] = "超级列表框_订单";
const char kUsers[] = "超级列表框_用户";

class SettleByHandTest : public test::WindowTest {
 protected:
  // Alice paid 10 for each of two orders that share a code; the first ended.
  void SeedShop() {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ASSERT_TRUE(CreditPoints("wxid_a", "Alice", 100, "100", kLedgerTransfer, "1").Done());
    ASSERT_TRUE(ChargeOrder("wxid_a", "10", "SAME").Done());
    ASSERT_TRUE(ChargeOrder("wxid_a", "10", "SAME").Done());
    ASSERT_TRUE(AddOrder("wxid_a", "Alice", "加速", "10", "SAME", "2026年1月3日", "wxid_bot"));
    ASSERT_TRUE(AddOrder("wxid_a", "Alice", "加速", "10", "SAME", "2026年1月4日", "wxid_bot"));
    ASSERT_TRUE(SetOrderStatus(1, kOrderCompleted));
  }
  static std::string State() {
    std::string all;
    for (const std::string& row : Column("SELECT rowid||'|'||状态 FROM 订单列表 ORDER BY rowid")) all += row + " ";
    for (const std::string& row : Column("SELECT wxid||'|'||jf FROM yhxx")) all += row + " ";
    for (const std::string& row : Column("SELECT bd||'|'||ye||'|'||lx||'|'||gl FROM jfmx ORDER BY rowid")) all += row + " ";
    return all;
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const UiReport& r : ui_->TakeShown()) texts.push_back(r.text);
    return texts;
  }
  void Act(int row, const char* item, bool ok = true) {
    Select(kOrders, row);
    ui_->QueueAnswer(ok);
    Menu(kOrders, item);
  }
};

TEST_F(SettleByHandTest, ARefundPaysTheSelectedOrderBackWithItsLedgerRowAndTheBooksHold) {
  SeedShop();
  Page(1);
  Select(kUsers, 0);
  Menu(kUsers, "积分明细");
  Page(4);
  ui_->TakeShown();
  // Row 1 is the second order of the code: the one still in progress.
  Act(1, "手动退款");
  std::vector<std::string> shown = Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].substr(0, shown[0].find("\r\n")), "确定要给这个订单手动退款吗？");
  EXPECT_EQ(Column("SELECT 状态 FROM 订单列表 ORDER BY rowid"), (std::vector<std::string>{"已完成", "已失败"}));
  EXPECT_EQ(Column("SELECT jf FROM yhxx"), std::vector<std::string>{"90"});
  EXPECT_EQ(Column("SELECT bd||'|'||ye||'|'||lx||'|'||gl FROM jfmx ORDER BY rowid DESC LIMIT 1"),
            std::vector<std::string>{"10|90|失败退款|SAME"});
  EXPECT_EQ(BooksLogLine(CheckBooks()), "插件例子消息 | 积分对账：1个用户，全部相符");
  // The list shows the new state with the row still selected, the open
  // ledger the refund.
  EXPECT_EQ(Rows(kOrders)[1][6], "已失败");
  EXPECT_EQ(ui_->SelectedRow(kOrders), 1);
  Controls* ledger = window_->LedgerUi();
  ASSERT_NE(ledger, nullptr);
  EXPECT_EQ(ledger->Rows("超级列表框_积分明细")[0][2], "失败退款");

  // Done once: the order is no longer in progress.
  const std::string after = State();
  Act(1, "手动退款");
  EXPECT_EQ(Messages(), std::vector<std::string>{"这个订单的状态是“已失败”，只有进行中的订单可以手动退款。"});
  Act(0, "手动完成");
  EXPECT_EQ(Messages(), std::vector<std::string>{"这个订单的状态是“已完成”，只有进行中的订单可以手动完成。"});
  EXPECT_EQ(State(), after);
}

// Each case leaves tovu.db exactly as it was and says why.
TEST_F(SettleByHandTest, NothingChangesWhenTheOrderMovedOnOrCannotBeWritten) {
  struct Case {
    const char* name;
    const char* item;
    std::function<void()> whileAsked;  // done while the confirmation is open
    const char* said;                  // the last message
  };
  const Case cases[] = {
      {"cancelled", "手动完成", nullptr, nullptr},
      {"ended by a result meanwhile", "手动退款", [] { EXPECT_TRUE(Exec("UPDATE 订单列表 SET 状态='已完成' WHERE rowid=2")); },
       "这个订单的状态刚刚变为“已完成”，订单未改变。"},
      {"rowid taken by another order", "手动完成",
       [] {
         EXPECT_TRUE(Exec("DELETE FROM 订单列表 WHERE rowid=2"));
         EXPECT_TRUE(Exec("INSERT INTO 订单列表(rowid,微信id,邀请码,状态) VALUES(2,'wxid_b','OTHER','进行中')"));
       },
       "这个订单已不在数据库中，请刷新订单列表后再试。"},
      {"refund past the limit", "手动退款", [] { EXPECT_TRUE(Exec("UPDATE yhxx SET jf='2147483640'")); },
       "退款后该用户的积分将超过2147483647，订单未改变。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenWindow();
    for (const char* table : {"yhxx", "订单列表", "jfmx", "ddjqr"}) EXPECT_TRUE(Exec(std::string("DELETE FROM ") + table));
    SeedShop();
    Page(4);
    const ListRows before = Rows(kOrders);
    Select(kOrders, 1);
    std::string state;
    std::vector<std::string> said;
    ui_->SetUiResponder([&](const UiReport& report) {
      said.push_back(report.text);
      if (report.buttons != MessageButtons::OkCancel) return UiAnswer{true, ""};
      if (c.whileAsked) c.whileAsked();
      state = State();
      return UiAnswer{c.whileAsked != nullptr, ""};
    });
    Menu(kOrders, c.item);
    ui_->SetUiResponder(nullptr);
    EXPECT_EQ(State(), state);
    EXPECT_EQ(Rows(kOrders), before);
    ASSERT_FALSE(said.empty());
    if (c.said) EXPECT_EQ(said.back(), c.said);
    else EXPECT_EQ(said.size(), 1u);
  }
}

// Codes are reused and a rowid can be taken again: the row the operator
// selected names the order, so another order of the same user under that
// rowid is not even asked about.
TEST_F(SettleByHandTest, ARowidNowHoldingAnotherOrderOfTheUserAsksNothing) {
  for (const char* item : {"手动完成", "手动退款"}) {
    SCOPED_TRACE(item);
    OpenWindow();
    for (const char* table : {"yhxx", "订单列表", "jfmx", "ddjqr"}) EXPECT_TRUE(Exec(std::string("DELETE FROM ") + table));
    SeedShop();
    Page(4);
    ui_->TakeShown();
    Select(kOrders, 1);
    EXPECT_TRUE(Exec("DELETE FROM 订单列表 WHERE rowid=2"));
    EXPECT_TRUE(Exec("INSERT INTO 订单列表(rowid,微信id,微信昵称,订单名称,订单价格,邀请码,状态,时间) "
         "VALUES(2,'wxid_a','Alice','加速','10','OTHER','进行中','2026年1月5日')"));
    const std::string before = State();
    ui_->QueueAnswer(true);  // would confirm a question, were one asked
    Menu(kOrders, item);
    EXPECT_EQ(Messages(), std::vector<std::string>{"这个订单已不在数据库中，请刷新订单列表后再试。"});
    EXPECT_EQ(State(), before);
  }
}

TEST_F(SettleByHandTest, AHeldFileSaysWhyAndTheOrderCanBeEndedOnceItIsFree) {
  SeedShop();
  Page(4);
  ui_->TakeShown();
  const std::string before = State();
  for (const char* item : {"手动完成", "手动退款"}) {
    SCOPED_TRACE(item);
    // Held from the start: the order cannot even be read.
    {
      test::HeldDatabase held(dir_.File("tovu.db"));
      Act(1, item);
      EXPECT_EQ(Messages(), std::vector<std::string>{std::string("读取数据库失败，订单未处理：") + test::kHeldReason});
    }
    // Held once the operator has confirmed.
    std::unique_ptr<test::HeldDatabase> held;
    std::vector<std::string> said;
    ui_->SetUiResponder([&](const UiReport& report) {
      said.push_back(report.text);
      if (report.buttons == MessageButtons::OkCancel) held = std::make_unique<test::HeldDatabase>(dir_.File("tovu.db"));
      return UiAnswer{true, ""};
    });
    Select(kOrders, 1);
    Menu(kOrders, item);
    ui_->SetUiResponder(nullptr);
    held.reset();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1], std::string(item) + "失败，订单未改变：" + test::kHeldReason);
    EXPECT_EQ(State(), before);
  }
  Act(1, "手动完成");
  EXPECT_EQ(Column("SELECT 状态 FROM 订单列表 WHERE rowid=2"), std::vector<std::string>{"已完成"});
}

TEST_F(SettleByHandTest, TheOrdersListKeepsEachRowidHiddenBehindItsColumns) {
  SeedShop();
  Page(4);
  ASSERT_EQ(Rows(kOrders).size(), 2u);
  EXPECT_EQ(Rows(kOrders)[1], (ListRow{"2", "wxid_a", "Alice", "加速", "10", "SAME", "进行中", "2026年1月4日"}));
  EXPECT_EQ(ui_->Row(kOrders, 1).size(), 8u);
  EXPECT_EQ(ui_->RowKey(kOrders, 0), "1");
  EXPECT_EQ(ui_->RowKey(kOrders, 1), "2");
  EXPECT_EQ(ui_->RowKey(kOrders, 2), "");
  // A list without keys has none.
  Page(1);
  EXPECT_EQ(ui_->RowKey(kUsers, 0), "");
  // Found rows are held in memory, keys and all.
  Page(4);
  ui_->QueueAnswer(true, "same");
  Menu(kOrders, "查找订单");
  EXPECT_EQ(ui_->RowKey(kOrders, 1), "2");
}

}  // namespace
}  // namespace quorvel
