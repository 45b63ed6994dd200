// The operator's own tools on the users and orders pages: adjusting a user's
// points with a reason, and finding users and orders by a part of their texts.
#include <gtest/gtest.h>

#include "points/books_check.h"
#include "held_database.h"
#include "points/points_book.h"
#include "window_fixture.h"

namespace quorvel {
namespace {

const char kUsers[] = "超级列表框_用户";
const char kOrders[] = "超级列表框_订单";

class OperatorToolsTest : public test::WindowTest {
 protected:
  void SeedUsers() {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ASSERT_TRUE(CreditPoints("wxid_Alice01", "Alice", 100, "100", kLedgerTransfer, "10").Done());
    ASSERT_TRUE(CreditPoints("wxid_bob", "鲍勃", 2147483600, "2147483600", kLedgerTransfer, "x").Done());
    ASSERT_TRUE(CreditPoints("wxid_c%_1", "淺草", 5, "5", kLedgerCardKey, "K").Done());
  }
  // What the database holds of the users and the ledger, to see that nothing changed.
  static std::string Books() {
    std::string all;
    for (const std::string& row : Column("SELECT wxid||'|'||jf FROM yhxx ORDER BY rowid")) all += row + " ";
    for (const std::string& row : Column("SELECT wxid||'|'||bd||'|'||ye||'|'||lx||'|'||gl FROM jfmx ORDER BY rowid"))
      all += row + " ";
    return all;
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const UiReport& r : ui_->TakeShown()) texts.push_back(r.text);
    return texts;
  }
  std::vector<std::string> Wxids(const std::string& list = kUsers) {
    std::vector<std::string> wxids;
    for (const ListRow& r : Rows(list)) wxids.push_back(r[1]);
    return wxids;
  }
};

const char kAskChange[] = "用户：wxid_Alice01（Alice），当前积分：100\r\n请输入调整的积分（整数，增加如+100，减少如-50）：";
const char kAskReason[] = "请输入调整原因（必填，最多50个字）：";

TEST_F(OperatorToolsTest, AnAdjustmentChangesTheBalanceAndBooksItsReason) {
  SeedUsers();
  Page(1);
  Select(kUsers, 0);
  Menu(kUsers, "积分明细");
  ui_->QueueAnswer(true, " ＋２５０ ");
  ui_->QueueAnswer(true, "　线下转账补记 ");
  ui_->QueueAnswer(true);
  Menu(kUsers, "调整积分");
  std::vector<UiReport> shown = ui_->TakeShown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].kind, UiReport::Kind::Input);
  EXPECT_EQ(shown[0].title, "调整积分");
  EXPECT_EQ(shown[0].text, kAskChange);
  EXPECT_EQ(shown[1].text, kAskReason);
  EXPECT_EQ(shown[2].kind, UiReport::Kind::Message);
  EXPECT_EQ(shown[2].buttons, MessageButtons::OkCancel);
  EXPECT_EQ(shown[2].text,
            "确定要调整该用户的积分吗？\r\n用户：wxid_Alice01（Alice）\r\n调整前积分：100\r\n调整后积分：350\r\n"
            "原因：线下转账补记");

  EXPECT_EQ(Rows(kUsers)[0], (ListRow{"1", "wxid_Alice01", "Alice", "350", "", ""}));
  EXPECT_EQ(ui_->SelectedRow(kUsers), 0);
  EXPECT_EQ(Column("SELECT bd||'|'||ye||'|'||lx||'|'||gl FROM jfmx WHERE wxid='wxid_Alice01' ORDER BY rowid"),
            (std::vector<std::string>{"100|100|转账充值|10", "250|350|手动调整|线下转账补记"}));
  // The open ledger window shows the change at once.
  Controls* ledger = window_->LedgerUi();
  ASSERT_NE(ledger, nullptr);
  EXPECT_EQ(ledger->Text("标签_积分明细用户"), "微信id：wxid_Alice01    昵称：Alice    当前积分：350");
  ASSERT_EQ(ledger->Rows("超级列表框_积分明细").size(), 2u);
  EXPECT_EQ(ledger->Rows("超级列表框_积分明细")[0][2], "手动调整");
  EXPECT_EQ(ledger->Rows("超级列表框_积分明细")[0][5], "线下转账补记");
  EXPECT_EQ(BooksLogLine(CheckBooks()), "插件例子消息 | 积分对账：3个用户，全部相符");

  // Taking points away, down to exactly 0.
  Select(kUsers, 0);
  ui_->QueueAnswer(true, "-350");
  ui_->QueueAnswer(true, "误充扣回");
  ui_->QueueAnswer(true);
  Menu(kUsers, "调整积分");
  EXPECT_EQ(Rows(kUsers)[0][3], "0");
  EXPECT_EQ(CheckBooks().mismatched, 0);
}

// A write the database refuses after the balance was read and confirmed: the
// operator reads why in their own words, not the database's English.
TEST_F(OperatorToolsTest, AnAdjustmentTheDatabaseRefusesSaysWhyInTheOperatorsWords) {
  SeedUsers();
  const std::string before = Books();
  Page(1);
  Select(kUsers, 0);
  {
    test::HeldDatabase writing(dir_.File("tovu.db"), "BEGIN IMMEDIATE");
    ui_->QueueAnswer(true, "+5");
    ui_->QueueAnswer(true, "补偿");
    ui_->QueueAnswer(true);
    Menu(kUsers, "调整积分");
    const std::vector<std::string> shown = Texts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), std::string("积分调整失败，积分未改变：") + test::kHeldReason);
  }
  EXPECT_EQ(Books(), before);
}

// A user who never topped up is credited by hand: created with the credit as
// the first row of their ledger, shown in the list at once.
TEST_F(OperatorToolsTest, ANewUserIsCreatedWithTheCreditAsTheFirstLedgerRow) {
  SeedUsers();
  Page(1);
  for (const char* answer : {" wxid_new ", "新客", "30", "转账没到账补发"}) ui_->QueueAnswer(true, answer);
  ui_->QueueAnswer(true);
  Menu(kUsers, "给新用户加积分");
  std::vector<UiReport> shown = ui_->TakeShown();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0].title, "给新用户加积分");
  EXPECT_EQ(shown[0].text, "请输入新用户的微信id：");
  EXPECT_EQ(shown[3].text, kAskReason);
  EXPECT_EQ(shown[4].text, "确定要新建这个用户并加积分吗？\r\n用户：wxid_new（新客）\r\n积分：30\r\n原因：转账没到账补发");
  EXPECT_EQ(Wxids(), (std::vector<std::string>{"wxid_Alice01", "wxid_bob", "wxid_c%_1", "wxid_new"}));
  EXPECT_EQ(Column("SELECT name||'|'||jf FROM yhxx WHERE wxid='wxid_new'"), std::vector<std::string>{"新客|30"});
  EXPECT_EQ(Column("SELECT bd||'|'||ye||'|'||lx||'|'||gl FROM jfmx WHERE wxid='wxid_new'"),
            std::vector<std::string>{"30|30|手动调整|转账没到账补发"});
  EXPECT_EQ(CheckBooks().mismatched, 0);
}

// Every refusal says why and writes nothing; a wxid that is a user already
// points to 调整积分.
TEST_F(OperatorToolsTest, ANewUserCreditRefusesWhatItMust) {
  SeedUsers();
  Page(1);
  const std::string before = Books();
  struct Case {
    const char* name;
    std::vector<UiAnswer> answers;
    const char* last;  // the last thing shown
  };
  const Case cases[] = {
      {"an empty wxid", {{true, " 　"}}, "微信id不能为空。"},
      {"points not a number", {{true, "wxid_x"}, {true, ""}, {true, "十"}}, "要加的积分必须是正整数，例如100。"},
      {"no points", {{true, "wxid_x"}, {true, ""}, {true, "0"}}, "要加的积分必须是正整数，例如100。"},
      {"points taken away", {{true, "wxid_x"}, {true, ""}, {true, "-5"}}, "要加的积分必须是正整数，例如100。"},
      {"past the limit", {{true, "wxid_x"}, {true, ""}, {true, "2147483648"}}, "积分不能超过2147483647。"},
      {"no reason", {{true, "wxid_x"}, {true, ""}, {true, "5"}, {true, ""}}, "调整原因不能为空，请写明为什么调整积分。"},
      {"a user already",
       {{true, "wxid_Alice01"}, {true, ""}, {true, "5"}, {true, "补发"}, {true, ""}},
       "微信id为wxid_Alice01的用户已经有了（当前积分100），积分未调整。请在用户列表中选中他，用“调整积分”。"},
      {"cancelled", {{true, "wxid_x"}, {true, ""}, {true, "5"}, {true, "补发"}, {false, ""}},
       "确定要新建这个用户并加积分吗？\r\n用户：wxid_x\r\n积分：5\r\n原因：补发"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const UiAnswer& a : c.answers) ui_->QueueAnswer(a.ok, a.text);
    Menu(kUsers, "给新用户加积分");
    const std::vector<std::string> shown = Texts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), c.last);
    EXPECT_EQ(Books(), before);
  }
}

// 核对积分账 shows each user out of balance with the difference; a
// correction lists what it will write and writes only after OK; afterwards
// the check holds and there is nothing more to put right.
TEST_F(OperatorToolsTest, TheBooksAreCheckedAndPutRightFromTheUsersMenu) {
  SeedUsers();
  Page(1);
  Menu(kUsers, "核对积分账");
  EXPECT_EQ(Texts(), std::vector<std::string>{"积分账相符：3个用户的积分都和积分明细对得上。"});
  EXPECT_TRUE(Exec("UPDATE yhxx SET jf='120' WHERE wxid='wxid_Alice01'"));
  Menu(kUsers, "核对积分账");
  EXPECT_EQ(Texts(), std::vector<std::string>{
                         "积分账不符：3个用户中有1个对不上（差 = 积分 - 明细合计）：\r\nwxid_Alice01（Alice）：积分120，"
                         "明细合计100，差20\r\n右键“对账修正（以余额为准）”为每人记一行明细补上差额，积分不变；"
                         "“对账修正（以明细为准）”把积分改成明细合计。"});
  const std::string before = Books();
  ui_->QueueAnswer(false);
  Menu(kUsers, "对账修正（以明细为准）");
  EXPECT_EQ(Texts(), std::vector<std::string>{"将把下面1个用户的积分改成明细合计，并各记一行“对账修正”明细：\r\n"
                                              "wxid_Alice01（Alice）：积分120改为100\r\n确定要修正吗？"});
  EXPECT_EQ(Books(), before);
  ui_->QueueAnswer(true);
  Menu(kUsers, "对账修正（以余额为准）");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"将为下面1个用户各记一行“对账修正”明细补上差额，积分不变：\r\n"
                                               "wxid_Alice01（Alice）：积分120，明细合计100，记入20\r\n确定要修正吗？",
                                               "已修正1个用户，积分账相符。"}));
  EXPECT_EQ(Rows(kUsers)[0][3], "120");
  EXPECT_EQ(Column("SELECT bd||'|'||ye||'|'||lx||'|'||gl FROM jfmx WHERE wxid='wxid_Alice01' ORDER BY rowid DESC LIMIT 1"),
            std::vector<std::string>{"20|120|手动调整|对账修正"});
  Menu(kUsers, "对账修正（以明细为准）");
  EXPECT_EQ(Texts(), std::vector<std::string>{"积分账相符，无需修正。"});
  Menu(kUsers, "核对积分账");
  EXPECT_EQ(Texts(), std::vector<std::string>{"积分账相符：3个用户的积分都和积分明细对得上。"});
}

// Each refusal is shown once, no later dialog opens, and nothing is written.
TEST_F(OperatorToolsTest, EveryRefusalIsToldAndChangesNothing) {
  SeedUsers();
  std::string longReason;
  for (int i = 0; i < 51; ++i) longReason += "字";
  std::string fiftyChars;
  for (int i = 0; i < 50; ++i) fiftyChars += "字";
  struct Case {
    const char* name;
    int row;
    std::vector<UiAnswer> answers;
    std::string last;  // the refusal shown, "" when only cancelled
  };
  const std::vector<Case> cases = {
      {"not a number", 0, {{true, "十"}}, "调整的积分必须是整数，例如+100或-50。"},
      {"a fraction", 0, {{true, "1.5"}}, "调整的积分必须是整数，例如+100或-50。"},
      {"a number and more", 0, {{true, "100分"}}, "调整的积分必须是整数，例如+100或-50。"},
      {"nothing typed", 0, {{true, ""}}, "调整的积分必须是整数，例如+100或-50。"},
      {"zero", 0, {{true, "-0"}}, "调整的积分不能为0。"},
      {"below 0", 0, {{true, "-101"}}, "调整后积分不能小于0：该用户当前积分为100。"},
      {"far below 0", 0, {{true, "-99999999999999"}}, "调整后积分不能小于0：该用户当前积分为100。"},
      {"above the limit", 1, {{true, "+48"}}, "调整后积分不能超过2147483647：该用户当前积分为2147483600。"},
      {"an empty reason", 0, {{true, "+1"}, {true, " 　 "}}, "调整原因不能为空，请写明为什么调整积分。"},
      {"a reason of 51 characters", 0, {{true, "+1"}, {true, longReason}}, "调整原因最多50个字，现在有51个字。"},
      {"cancel at the change", 0, {{false, "+1"}}, ""},
      {"cancel at the reason", 0, {{true, "+1"}, {false, "r"}}, ""},
      {"cancel at the confirmation", 0, {{true, "+1"}, {true, fiftyChars}, {false, ""}}, ""},
  };
  Page(1);
  const std::string before = Books();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select(kUsers, c.row);
    for (const UiAnswer& a : c.answers) ui_->QueueAnswer(a.ok, a.text);
    Menu(kUsers, "调整积分");
    std::vector<std::string> texts = Texts();
    // One dialog per answer, plus the refusal.
    ASSERT_EQ(texts.size(), c.answers.size() + (c.last.empty() ? 0 : 1));
    if (!c.last.empty()) {
      EXPECT_EQ(texts.back(), c.last);
    }
    EXPECT_EQ(Books(), before);
  }

  // With no row selected, nothing is asked.
  Select(kUsers, -1);
  Menu(kUsers, "调整积分");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"请选择要调整积分的用户。"}));
  EXPECT_EQ(Books(), before);
}

// Chat credits the user while the operator reads the confirmation: what was
// confirmed is no longer true, so nothing is written and the operator is told.
TEST_F(OperatorToolsTest, ABalanceChangedBeforeTheConfirmationIsNotOverwritten) {
  SeedUsers();
  Page(1);
  Select(kUsers, 0);
  std::vector<std::string> told;
  ui_->SetUiResponder([&told](const UiReport& report) -> UiAnswer {
    told.push_back(report.text);
    if (report.kind == UiReport::Kind::Input) return {true, report.text == kAskReason ? "补记" : "+10"};
    if (report.buttons == MessageButtons::OkCancel) {
      std::lock_guard<std::recursive_mutex> lock(PluginLock());
      EXPECT_TRUE(CreditPoints("wxid_Alice01", "Alice", 7, "7", kLedgerCardKey, "K2").Done());
    }
    return {true, ""};
  });
  Menu(kUsers, "调整积分");
  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(told[3], "该用户的积分刚刚变为107，积分未调整，请重新调整。");
  EXPECT_EQ(Column("SELECT jf FROM yhxx WHERE wxid='wxid_Alice01'"), (std::vector<std::string>{"107"}));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM jfmx WHERE lx='手动调整'"), 0);
  EXPECT_EQ(CheckBooks().mismatched, 0);
}

TEST_F(OperatorToolsTest, FindUsersByAPartOfTheWxidOrNickname) {
  SeedUsers();
  EXPECT_TRUE(Exec("INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_dave','DAVE_x','1')"));
  Page(1);
  struct Case {
    std::string typed;
    std::vector<std::string> wxids;
  };
  const std::vector<Case> cases = {
      {"alice", {"wxid_Alice01"}},        // ASCII letters in either case
      {"ALICE0", {"wxid_Alice01"}},
      {"勃", {"wxid_bob"}},               // a nickname
      {"淺", {"wxid_c%_1"}},              // its second byte is "\" in GBK
      {"%", {"wxid_c%_1"}},               // % and _ are themselves
      {"c%_", {"wxid_c%_1"}},
      {"_x", {"wxid_dave"}},
      {" dave ", {"wxid_dave"}},          // blanks around the part are dropped
      {"wxid_", {"wxid_Alice01", "wxid_bob", "wxid_c%_1", "wxid_dave"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ui_->QueueAnswer(true, c.typed);
    Menu(kUsers, "查找用户");
    EXPECT_EQ(Wxids(), c.wxids);
    EXPECT_EQ(Rows(kUsers)[0][0], "1");
    std::vector<UiReport> shown = ui_->TakeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "查找用户");
    EXPECT_EQ(shown[0].text, "请输入微信id或昵称的一部分（英文字母不分大小写）：");
  }
}

TEST_F(OperatorToolsTest, AFindThatMatchesNothingSaysSoAndAnEmptyFindShowsEveryoneAgain) {
  SeedUsers();
  Page(1);
  ui_->QueueAnswer(true, "nobody");
  Menu(kUsers, "查找用户");
  EXPECT_TRUE(Rows(kUsers).empty());
  std::vector<UiReport> shown = ui_->TakeShown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].text, "没有找到微信id或昵称含有“nobody”的用户。");
  // The refresh reads the list as shown: the search still finds no one.
  EXPECT_TRUE(ui_->TakeShown().empty());
  Menu(kUsers, "刷新用户");
  EXPECT_TRUE(Rows(kUsers).empty());
  ui_->QueueAnswer(true, " ");
  Menu(kUsers, "查找用户");
  EXPECT_EQ(Wxids().size(), 3u);

  // A search is kept while the operator works in it, and offered again.
  ui_->QueueAnswer(true, "wxid_b");
  Menu(kUsers, "查找用户");
  Select(kUsers, 0);
  ui_->QueueAnswer(true, "-600");
  ui_->QueueAnswer(true, "测试");
  ui_->QueueAnswer(true);
  Menu(kUsers, "调整积分");
  EXPECT_EQ(Rows(kUsers), (ListRows{{"1", "wxid_bob", "鲍勃", "2147483000", "", ""}}));
  ui_->TakeShown();
  Menu(kUsers, "查找用户");  // cancelled: the list stays
  EXPECT_EQ(ui_->TakeShown()[0].initial, "wxid_b");
  EXPECT_EQ(Wxids().size(), 1u);
  // An empty search lists everyone.
  ui_->QueueAnswer(true, " ");
  Menu(kUsers, "查找用户");
  EXPECT_EQ(Wxids().size(), 3u);
}

TEST_F(OperatorToolsTest, FindOrdersByCodeWxidOrNicknameAndShowAllAgain) {
  const char* rows[][3] = {{"wxid_a", "Anna", "AB12cd"}, {"wxid_b", "鲍勃", "xy_9"}, {"wxid_c", "Cab", "QQ%1"}};
  for (auto& r : rows)
    EXPECT_TRUE(Exec("INSERT INTO 订单列表(微信id,微信昵称,订单名称,订单价格,邀请码,状态,时间) VALUES(?,?,'商品','10',?,'已失败','2024年3月5日')",
         {std::string(r[0]), std::string(r[1]), std::string(r[2])}));
  Page(4);
  Choose("组合框_订单状态", 3);
  struct Case {
    std::string typed;
    std::vector<std::string> wxids;
    std::string told;
  };
  const std::vector<Case> cases = {
      {"ab", {"wxid_a", "wxid_c"}, ""},  // a code (AB12cd) and a nickname (Cab)
      {"CD", {"wxid_a"}, ""},
      {"wxid_b", {"wxid_b"}, ""},
      {"勃", {"wxid_b"}, ""},
      {"_", {"wxid_a", "wxid_b", "wxid_c"}, ""},  // every wxid holds "_"
      {"%1", {"wxid_c"}, ""},
      {"zz", {}, "没有找到邀请码、微信id或昵称含有“zz”的订单。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ui_->QueueAnswer(true, c.typed);
    Menu(kOrders, "查找订单");
    EXPECT_EQ(Wxids(kOrders), c.wxids);
    EXPECT_EQ(ui_->ComboIndex("组合框_订单状态"), 0);
    std::vector<UiReport> shown = ui_->TakeShown();
    ASSERT_EQ(shown.size(), c.told.empty() ? 1u : 2u);
    EXPECT_EQ(shown[0].title, "查找订单");
    EXPECT_EQ(shown[0].text, "请输入邀请码、微信id或昵称的一部分（英文字母不分大小写）：");
    if (!c.told.empty()) {
      EXPECT_EQ(shown[1].text, c.told);
    }
  }
  Choose("组合框_订单状态", 1);
  EXPECT_TRUE(Rows(kOrders).empty());
  Menu(kOrders, "显示全部");
  EXPECT_EQ(Wxids(kOrders).size(), 3u);
  EXPECT_EQ(ui_->ComboIndex("组合框_订单状态"), 0);
  EXPECT_TRUE(ui_->TakeShown().empty());
}

// A part that a great many rows hold lists the first thousand, in table
// order, and says that more were left out; a thousand exactly are all listed.
TEST_F(OperatorToolsTest, AFindListsAtMostAThousandRowsAndSaysSo) {
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ASSERT_TRUE(PluginDb().Execute("BEGIN"));
    for (int i = 0; i < 1001; ++i) {
      const std::string wxid = "wxid_many" + std::to_string(i);
      ASSERT_TRUE(PluginDb().Execute("INSERT INTO yhxx(wxid,name,jf) VALUES(?,'n','1')", {wxid}));
      ASSERT_TRUE(PluginDb().Execute(
          "INSERT INTO 订单列表(微信id,微信昵称,邀请码,状态) VALUES(?,'n',?,'进行中')", {wxid, "C" + std::to_string(i)}));
    }
    ASSERT_TRUE(PluginDb().Execute("COMMIT"));
  }
  struct Case {
    const char* list;
    const char* item;
    std::string typed;
    size_t rows;
    std::string told;
  };
  const std::vector<Case> cases = {
      {kUsers, "查找用户", "many", 1000, "找到的用户超过1000个，只列出了前1000个，请输入更长的一部分缩小范围。"},
      {kUsers, "查找用户", "many1", 112, ""},  // many1, many10..19, many100..199, many1000
      {kOrders, "查找订单", "MANY", 1000, "找到的订单超过1000个，只列出了前1000个，请输入更长的一部分缩小范围。"},
  };
  Page(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ui_->QueueAnswer(true, c.typed);
    Menu(c.list, c.item);
    ASSERT_EQ(Rows(c.list).size(), c.rows);
    EXPECT_EQ(Rows(c.list).back()[0], std::to_string(c.rows));
    std::vector<std::string> texts = Texts();
    EXPECT_EQ(texts.size(), c.told.empty() ? 1u : 2u);
    if (!c.told.empty()) {
      EXPECT_EQ(Rows(c.list).back()[1], "wxid_many999");
      EXPECT_EQ(texts.back(), c.told);
    }
  }
  EXPECT_TRUE(Exec("DELETE FROM yhxx WHERE wxid='wxid_many1000'"));
  ui_->QueueAnswer(true, "many");
  Menu(kUsers, "查找用户");
  EXPECT_EQ(Rows(kUsers).size(), 1000u);
  EXPECT_EQ(Texts().size(), 1u);
}


// The reason's limit is 50 characters, not bytes: fifty are booked as typed
// (Chinese or half ASCII), the 51st is refused.
TEST_F(OperatorToolsTest, AReasonOfFiftyCharactersIsBookedAndOneMoreIsRefused) {
  SeedUsers();
  const auto repeat = [](const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
  };
  const struct {
    const char* name;
    std::string reason;
    bool booked;
  } cases[] = {
      {"fifty Chinese characters", repeat("字", 50), true},
      {"fifty, half of them ASCII", repeat("a字", 25), true},
      {"forty-nine", repeat("字", 49), true},
      {"fifty-one, half of them ASCII", "b" + repeat("a字", 25), false},
      {"fifty-one Chinese characters", repeat("字", 51), false},
  };
  Page(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Books();
    const std::string balance = Rows(kUsers)[0][3];
    Select(kUsers, 0);
    ui_->QueueAnswer(true, "+1");
    ui_->QueueAnswer(true, c.reason);
    ui_->QueueAnswer(true);
    Menu(kUsers, "调整积分");
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 3u);
    if (c.booked) {
      EXPECT_NE(texts[2].find("原因：" + c.reason), std::string::npos);
      EXPECT_EQ(Column("SELECT gl FROM jfmx WHERE lx='手动调整' ORDER BY rowid DESC LIMIT 1"),
                std::vector<std::string>{c.reason});
      EXPECT_EQ(Rows(kUsers)[0][3], std::to_string(std::stoll(balance) + 1));
    } else {
      EXPECT_EQ(texts[2], "调整原因最多50个字，现在有51个字。");
      EXPECT_EQ(Books(), before);
    }
  }
  EXPECT_EQ(CheckBooks().mismatched, 0);
}

// "\" is the search's escape character: typed, it is looked for as itself,
// alone or inside a part, and never as the second byte of a Chinese character.
TEST_F(OperatorToolsTest, AFindForABackslashMatchesOnlyWhatHoldsIt) {
  SeedUsers();  // wxid_c%_1 is called 淺草, whose first character ends in byte "\"
  for (const char* wxid : {"wxid_a\\b", "wxid_ab", "wxid_d\\", "wxid_e%"})
    ASSERT_TRUE(Exec("INSERT INTO yhxx(wxid,name,jf) VALUES(?,'n','1')", {std::string(wxid)}));
  for (const char* code : {"Q\\1", "Q1", "R%"})
    ASSERT_TRUE(Exec("INSERT INTO 订单列表(微信id,微信昵称,邀请码,状态) VALUES(?,'n',?,'进行中')",
                     {std::string("wxid_o") + code, std::string(code)}));
  const struct {
    const char* list;
    const char* item;
    std::string typed;
    std::vector<std::string> wxids;
  } cases[] = {
      {kUsers, "查找用户", "\\", {"wxid_a\\b", "wxid_d\\"}},
      {kUsers, "查找用户", "a\\b", {"wxid_a\\b"}},
      {kUsers, "查找用户", "\\b", {"wxid_a\\b"}},
      {kOrders, "查找订单", "\\", {"wxid_oQ\\1"}},
      {kOrders, "查找订单", "q\\1", {"wxid_oQ\\1"}},
  };
  Page(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ui_->QueueAnswer(true, c.typed);
    Menu(c.list, c.item);
    EXPECT_EQ(Wxids(c.list), c.wxids);
    EXPECT_EQ(Texts().size(), 1u);
  }
}

}  // namespace
}  // namespace quorvel
