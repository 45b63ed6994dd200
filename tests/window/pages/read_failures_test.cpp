// Reads of tovu.db from the window that fail: the operator is told
// "读取数据库失败，…" and why, and the window keeps what it showed. A failed
// read must never pass for an answer: no zeros for the figures, no empty list,
// no "没有找到".
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "held_database.h"
#include "shop/shop_figures.h"
#include "window/pages/table_rows.h"
#include "window_fixture.h"

namespace quorvel {
namespace {

using test::HeldDatabase;
using test::kHeldReason;

const char kUsers[] = "超级列表框_用户";
const char kProducts[] = "超级列表框_商品";
const char kKeys[] = "超级列表框_卡密";
const char kOrders[] = "超级列表框_订单";
const char kOrderStatus[] = "组合框_订单状态";
const char kKeyStatus[] = "组合框_卡密状态";
const char kFigures[] = "超级列表框_经营统计";
const char kLiability[] = "标签_积分负债";

// Everything the main window shows that a read could replace.
struct Shown {
  std::vector<ListRows> lists;
  int orderStatus = -1, keyStatus = -1;
};

class ReadFailureTest : public test::WindowTest {
 protected:
  void SetUp() override {
    test::WindowTest::SetUp();
    EXPECT_TRUE(Exec("INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_a','甲','90'),('wxid_b','乙','10')"));
    EXPECT_TRUE(Exec("INSERT INTO jfmx(wxid,bd,ye,lx,gl,sj) VALUES('wxid_a','90','90','转账充值','9','2026年1月1日10时0分0秒')"));
    EXPECT_TRUE(Exec("INSERT INTO jfmx(wxid,bd,ye,lx,gl,sj) VALUES('wxid_b','10','10','转账充值','1','2026年1月1日10时0分0秒')"));
    EXPECT_TRUE(Exec("INSERT INTO spxx(spid,spmc,spjg,zt) VALUES('1','月卡','30','开启')"));
    EXPECT_TRUE(Exec("INSERT INTO kmxx(km,mr,zt) VALUES('TOVUaaaaaaaaaaaa','100','未使用')"));
    EXPECT_TRUE(Exec("INSERT INTO 订单列表(微信id,微信昵称,订单名称,邀请码,状态) VALUES('wxid_a','甲','月卡','abc','进行中'),"
         "('wxid_b','乙','月卡','xyz','已完成')"));
  }

  std::unique_ptr<HeldDatabase> Hold() { return std::make_unique<HeldDatabase>(dir_.File("tovu.db")); }

  Shown Now() {
    Shown s;
    for (const char* list : {kUsers, kProducts, kKeys, kOrders}) s.lists.push_back(Rows(list));
    s.orderStatus = ui_->ComboIndex(kOrderStatus);
    s.keyStatus = ui_->ComboIndex(kKeyStatus);
    return s;
  }
  void ExpectShown(const Shown& now, const Shown& before, bool orderStatusChosen = false) {
    EXPECT_EQ(now.lists, before.lists);
    if (!orderStatusChosen) {
      EXPECT_EQ(now.orderStatus, before.orderStatus);
    }
    EXPECT_EQ(now.keyStatus, before.keyStatus);
  }

  // The texts of the messages (not the inputs) shown since the last call.
  std::vector<std::string> Messages(Controls* ui = nullptr) {
    std::vector<std::string> texts;
    for (UiReport& r : (ui ? static_cast<HeadlessControls*>(ui) : ui_)->TakeShown())
      if (r.kind == UiReport::Kind::Message) texts.push_back(r.title + "|" + r.text);
    return texts;
  }
  std::vector<UiReport> Inputs() {
    std::vector<UiReport> inputs;
    for (UiReport& r : ui_->TakeShown())
      if (r.kind == UiReport::Kind::Input) inputs.push_back(std::move(r));
    return inputs;
  }
  static std::string Failed(const std::string& what) {
    return std::string("系统提示|读取数据库失败，") + what + "：" + kHeldReason;
  }
};

// Every list, both searches, the refreshes, the filters and the figures:
// with the file held each says why and changes nothing the window shows;
// once the file is free the same action works.
TEST_F(ReadFailureTest, AReadOnAHeldDatabaseSaysWhyAndTheWindowKeepsWhatItShowed) {
  struct Case {
    const char* action;
    std::function<void()> prepare;  // before the window is looked at
    std::function<void()> act;      // answers queued, then the action
    const char* failure;            // what the message names after "读取数据库失败，"
    bool choosesStatus = false;     // the operator's own choice changes the status box
  };
  auto search = [this](const char* list, const char* item, const char* typed) {
    return [=] {
      ui_->QueueAnswer(true, typed);
      Menu(list, item);
    };
  };
  auto refresh = [this](const char* list, const char* item) {
    return [=] {
      Select(list, 0);
      Menu(list, item);
    };
  };
  auto filter = [this](int index) { return [=] { Choose(kOrderStatus, index); }; };
  const Case cases[] = {
      {"查找用户", nullptr, search(kUsers, "查找用户", "甲"), "用户列表未更新"},
      {"查找用户，空白即全部", nullptr, search(kUsers, "查找用户", " 　"), "用户列表未更新"},
      {"查找订单", nullptr, search(kOrders, "查找订单", "ABC"), "订单列表未更新"},
      {"查找订单，空白即全部", nullptr, search(kOrders, "查找订单", ""), "订单列表未更新"},
      {"刷新商品", nullptr, refresh(kProducts, "刷新商品"), "商品列表未更新"},
      {"刷新卡密", nullptr, refresh(kKeys, "刷新卡密"), "卡密列表未更新"},
      {"订单状态：全部", nullptr, filter(0), "订单列表未更新", true},
      {"订单状态：已完成", nullptr, filter(2), "订单列表未更新", true},
      {"订单状态：已失败", nullptr, filter(3), "订单列表未更新", true},
      {"查询卡密：未使用，面额100",
       [this] {
         Choose(kKeyStatus, 2);
         Set("编辑框_查询面额", "100");
       },
       [this] { Click("按钮_查询卡密"); }, "卡密列表未更新"},
      {"经营统计", nullptr, [this] { Menu(kOrders, "经营统计"); }, "经营统计未打开"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    OpenWindow();
    for (int page : {1, 2, 3, 4}) Page(page);
    // A status chosen, so a search that keeps the list also keeps the box.
    Choose(kOrderStatus, 1);
    if (c.prepare) c.prepare();
    const Shown before = Now();
    ASSERT_EQ(before.lists[3].size(), 1u);
    Messages();
    {
      auto held = Hold();
      c.act();
      EXPECT_EQ(Messages(), std::vector<std::string>{Failed(c.failure)});
      ExpectShown(Now(), before, c.choosesStatus);
      EXPECT_EQ(window_->StatisticsUi(), nullptr);
    }
    c.act();
    for (const std::string& text : Messages()) EXPECT_EQ(text.find("失败"), std::string::npos) << text;
  }
}

// The balance the dialog offers to change is read first: unread, the operator
// is not asked for a change and nothing is written.
TEST_F(ReadFailureTest, AnAdjustmentWhoseBalanceCannotBeReadAsksNothing) {
  Page(1);
  Select(kUsers, 0);
  const Shown before = Now();
  ui_->TakeShown();
  {
    auto held = Hold();
    Menu(kUsers, "调整积分");
    const std::vector<UiReport> shown = ui_->TakeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, UiReport::Kind::Message);
    EXPECT_EQ(shown[0].text, std::string("读取数据库失败，积分未调整：") + kHeldReason);
    ExpectShown(Now(), before);
  }
  EXPECT_EQ(Column("SELECT jf FROM yhxx WHERE wxid='wxid_a'"), std::vector<std::string>{"90"});
  EXPECT_EQ(Count("SELECT count(*) FROM jfmx"), 2);
}

// A search that could not run leaves the search in effect as it was: a later
// refill after a change must not narrow the list to a part it never showed.
TEST_F(ReadFailureTest, AUserSearchThatCannotRunLeavesTheListUnnarrowed) {
  Page(1);
  ASSERT_EQ(Rows(kUsers).size(), 2u);
  {
    auto held = Hold();
    ui_->QueueAnswer(true, "甲");
    Menu(kUsers, "查找用户");
  }
  EXPECT_EQ(Messages(), std::vector<std::string>{Failed("用户列表未更新")});
  // The next search offers the part the list is narrowed to: none.
  Menu(kUsers, "查找用户");
  const std::vector<UiReport> asked = Inputs();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].initial, "");
  // Deleting 甲 leaves 乙 listed, not a list narrowed to "甲" and so empty.
  Select(kUsers, 0);
  ui_->QueueAnswer(true);
  Menu(kUsers, "删除用户");
  ASSERT_EQ(Rows(kUsers).size(), 1u);
  EXPECT_EQ(Rows(kUsers)[0][1], "wxid_b");
}

// An open figures window that cannot be read afresh keeps the figures it
// showed; the main window says why. Free again, it shows the new figures.
TEST_F(ReadFailureTest, OpenFiguresThatCannotBeReadAfreshStayAsTheyWere) {
  Page(4);
  Menu(kOrders, "经营统计");
  Controls* stats = window_->StatisticsUi();
  ASSERT_NE(stats, nullptr);
  const ListRows figures = stats->Rows(kFigures);
  ASSERT_EQ(stats->Text(kLiability), "用户数：2，积分余额合计：100");
  EXPECT_TRUE(Exec("INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_c','丙','5')"));
  EXPECT_TRUE(Exec("INSERT INTO 订单列表(微信id,状态) VALUES('wxid_c','已失败')"));
  Messages();
  {
    auto held = Hold();
    Menu(kOrders, "经营统计");
    EXPECT_EQ(Messages(), std::vector<std::string>{Failed("经营统计未更新")});
    EXPECT_TRUE(Messages(stats).empty());
    EXPECT_EQ(window_->StatisticsUi(), stats);
    EXPECT_EQ(stats->Rows(kFigures), figures);
    EXPECT_EQ(stats->Text(kLiability), "用户数：2，积分余额合计：100");
  }
  Menu(kOrders, "经营统计");
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(stats->Text(kLiability), "用户数：3，积分余额合计：105");
  EXPECT_EQ(stats->Rows(kFigures)[3][3], "3");
}

// The figures say they were not read, and why, whichever read failed; the
// window then opens on none of them.
TEST_F(ReadFailureTest, FiguresThatCannotBeReadAreMarkedUnreadWithTheReason) {
  struct Case {
    const char* fault;
    const char* drop;  // a table taken away for the read; none: the file held
    const char* reason;
  };
  const Case cases[] = {
      {"file held", nullptr, kHeldReason},
      // The figures read the ledger's and the orders' daily totals.
      {"no ledger totals", "jfrhz", "no such table: jfrhz"},
      {"no order totals", "ddrhz", "no such table: ddrhz"},
      {"no users", "yhxx", "no such table: yhxx"},
  };
  Page(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Messages();
    std::unique_ptr<HeldDatabase> held;
    if (c.drop) {
      ASSERT_TRUE(Exec("BEGIN"));
      ASSERT_TRUE(Exec(std::string("DROP TABLE ") + c.drop));
    } else {
      held = Hold();
    }
    const ShopFigures figures = ReadShopFigures(NowLocal());
    EXPECT_FALSE(figures.read);
    EXPECT_TRUE(figures.failure.Failed());
    EXPECT_EQ(DbErrorOperatorText(figures.failure), c.reason);
    Menu(kOrders, "经营统计");
    EXPECT_EQ(Messages(), std::vector<std::string>{std::string("系统提示|读取数据库失败，经营统计未打开：") + c.reason});
    EXPECT_EQ(window_->StatisticsUi(), nullptr);
    if (c.drop) {
      ASSERT_TRUE(Exec("ROLLBACK"));
    }
  }
  EXPECT_TRUE(ReadShopFigures(NowLocal()).read);

  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  PluginDb().Close();
  const ShopFigures none = ReadShopFigures(NowLocal());
  EXPECT_FALSE(none.read);
  EXPECT_EQ(DbErrorOperatorText(none.failure), "数据库未打开");
}

}  // namespace
}  // namespace quorvel
