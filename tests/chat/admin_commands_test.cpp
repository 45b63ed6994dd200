// The operator's commands in chat, on a real tovu.db with the host's calls
// recorded: which texts are commands, what each answers, and the change that
// waits for "确认" (carried out, lapsed, refused when the books moved since).
#include <gtest/gtest.h>

#include <mutex>

#include "chat/admin_commands.h"
#include "chat/dispatcher.h"
#include "host_recorder.h"
#include "platform/clock.h"
#include "points/books_check.h"
#include "points/points_book.h"
#include "settings/settings.h"
#include "shop/orders.h"
#include "shop/shop_fixture.h"

namespace quorvel {
namespace {

using Words = std::vector<std::string>;

// Comparing from position 0 cannot throw, and a text shorter than `start` simply compares unequal,
// so an empty answer fails the expectation and the test goes on.
bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// Checks the parser alone, without the dispatcher or a database. It only splits words: "1x0" is
// still a command, and telling the operator that it is no number is left to the answer.
TEST(AdminCommandParse, OnlyACommandWordAtTheStartFollowedByABlankOrTheEnd) {
  // `word`, `args` and `afterTwo` are compared only when `command` is true; in the other rows Help
  // just fills the place.
  struct Case {
    const char* text;
    bool command;
    AdminWord word;
    Words args;
    // What follows the second argument, kept as typed inside but without blanks at its ends: "扣积分
    // wxid_a   50   误充 两次 " gives "误充 两次", so a reason may hold blanks. It is empty with two
    // arguments or fewer.
    const char* afterTwo;
  };
  // Blanks are the space and the two-byte A1 A1, singly or in runs, and they may trail. A leading
  // blank or a trailing line break makes the text ordinary chat, and "确认" is no command word for
  // this parser.
  const Case cases[] = {
      {"管理帮助", true, AdminWord::Help, {}, ""},
      {"今日统计 ", true, AdminWord::Today, {}, ""},
      {"超时订单", true, AdminWord::Overdue, {}, ""},
      {"卡密库存", true, AdminWord::CardKeyStock, {}, ""},
      {"查用户 wxid_a", true, AdminWord::FindUser, {"wxid_a"}, ""},
      {"查订单\xA1\xA1" "ABC", true, AdminWord::FindOrders, {"ABC"}, ""},
      {"加积分 wxid_a 100 补偿", true, AdminWord::AddPoints, {"wxid_a", "100", "补偿"}, "补偿"},
      {"扣积分  wxid_a   50   误充 两次 ", true, AdminWord::TakePoints, {"wxid_a", "50", "误充", "两次"}, "误充 两次"},
      {"加积分\xA1\xA1wxid_a\xA1\xA1" "100\xA1\xA1补偿", true, AdminWord::AddPoints, {"wxid_a", "100", "补偿"}, "补偿"},
      {"加积分 wxid_a 1x0 补偿", true, AdminWord::AddPoints, {"wxid_a", "1x0", "补偿"}, "补偿"},
      {"完成订单 ABC 2", true, AdminWord::CompleteOrder, {"ABC", "2"}, ""},
      {"退款订单 ABC", true, AdminWord::RefundOrder, {"ABC"}, ""},
      // 啊 (B0 A1) then 、 (A1 A2): bytes A1 A1 across two characters are no blank.
      {"查用户 \xB0\xA1\xA1\xA2", true, AdminWord::FindUser, {"\xB0\xA1\xA1\xA2"}, ""},
      {"管理帮助我", false, AdminWord::Help, {}, ""},
      {"查用户x", false, AdminWord::Help, {}, ""},
      {"我要加积分 wxid_a 1 r", false, AdminWord::Help, {}, ""},
      {" 今日统计", false, AdminWord::Help, {}, ""},
      {"今日统计\r\n", false, AdminWord::Help, {}, ""},
      {"确认", false, AdminWord::Help, {}, ""},
      {"", false, AdminWord::Help, {}, ""},
  };
  for (const Case& c : cases) {
    const std::optional<AdminCommand> parsed = ParseAdminCommand(c.text);
    // A wrong verdict ends the test here, so the reads through `parsed` below are reached only
    // when there is a command.
    ASSERT_EQ(parsed.has_value(), c.command) << c.text;
    if (!parsed) continue;
    EXPECT_EQ(parsed->word, c.word) << c.text;
    EXPECT_EQ(parsed->args, c.args) << c.text;
    EXPECT_EQ(parsed->afterTwo, c.afterTwo) << c.text;
  }
}

// Messages go in through the dispatcher and answers are read from the recorded host calls, so each
// test covers the routing and the operator check as well as the command itself.
class AdminCommandsTest : public test::ShopTest {
 protected:
  // The base set-up comes first, since the settings written here need its environment. The two
  // reply templates are short so that the notices in the settlement test can be compared whole.
  void SetUp() override {
    test::ShopTest::SetUp();
    FixNowLocalForTests(kNow);
    ASSERT_TRUE(WriteSetting("管理员id", "wxid_admin"));
    ASSERT_TRUE(WriteSetting("自动回复_订单成功", "完成【订单名称】"));
    ASSERT_TRUE(WriteSetting("自动回复_订单失败", "失败【订单名称】"));
    // The answers of the last test's questions lapse with it.
    Say("wxid_admin", "-");
    // Drops whatever "-" was answered with, so a test's first Say returns its own replies only.
    host_.Take("Api_SendTextMsg");
  }
  // The fixed clock is shared by the whole process, so it has to be released or later tests would
  // run at kNow.
  void TearDown() override {
    FixNowLocalForTests(std::nullopt);
    test::ShopTest::TearDown();
  }

  // What the robot answered the message, each reply as sent.
  Words Say(const std::string& from, const std::string& text, int type = 1) {
    // Type 1 is the text message the commands need; the last test passes 2002 to show that the
    // same words in another type are not taken as a command.
    DispatchPrivateMessage({"wxid_bot", type, from, "Nick", text, "m1"});
    Words replies;
    for (const auto& call : host_.Take("Api_SendTextMsg")) {
      EXPECT_EQ(call.size(), 3u);
      // A reply to the sender is kept as its bare text; one to anybody else gets the receiver in
      // front. When the operator confirms, the customer's notice therefore reads "wxid_u1<-完成加速"
      // and cannot pass for the operator's answer.
      if (call.size() == 3) replies.push_back(call[1] == from ? call[2] : call[1] + "<-" + call[2]);
    }
    return replies;
  }
  // For messages that must get exactly one reply. With none it returns an empty text, so the
  // caller's comparison fails too instead of reading past the end.
  std::string Admin(const std::string& text) {
    const Words replies = Say("wxid_admin", text);
    EXPECT_EQ(replies.size(), 1u) << text;
    return replies.empty() ? "" : replies[0];
  }
  // Goes through the points book, so the balance and its ledger row are written together, as
  // CheckBooks needs. The nickname becomes "N" plus the wxid, which is why answers show
  // "Nwxid_u1".
  static void Credit(const std::string& wxid, int64_t points) {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ASSERT_TRUE(CreditPoints(wxid, "N" + wxid, points, std::to_string(points), kLedgerTransfer, "1").Done());
  }
  // Writes the row directly, with no points moved and no notice sent. The time is stored as given,
  // so a test may leave out the hour.
  static void Order(const std::string& wxid, const std::string& code, const std::string& time,
                    const std::string& status = kOrderInProgress) {
    ASSERT_TRUE(Exec("INSERT INTO 订单列表 VALUES(?,'Nick','加速','10',?,?,?)", {wxid, code, status, time}));
  }
  static std::string Balance(const std::string& wxid) {
    const Words rows = Rows("SELECT jf FROM yhxx WHERE wxid=?", 1, {wxid});
    return rows.empty() ? "<none>" : rows[0];
  }
  static int64_t Mismatched() { return CheckBooks().mismatched; }

  // Noon, so the 24-hour limit for overdue orders falls at noon on 9 March.
  static constexpr LocalDateTime kNow{2026, 3, 10, 12, 0, 0};
  test::HostRecorder host_;
};

TEST_F(AdminCommandsTest, AddingPointsIsAskedThenDoneOnConfirmWithTheChatMarkInTheLedger) {
  Credit("wxid_u1", 90);
  EXPECT_EQ(Admin("加积分 wxid_u1 100 补偿"),
            "将给用户wxid_u1加100积分\r\n当前积分：90，调整后：190\r\n原因：补偿\r\n回复“确认”执行（2分钟内有效）");
  EXPECT_EQ(Balance("wxid_u1"), "90");  // nothing before the confirmation
  EXPECT_EQ(Admin("确认"), "已给用户wxid_u1加100积分，当前积分：190。");
  // The newest row holds the change, the balance after it, the kind and the reason. The "聊天："
  // before the reason marks the adjustment as made in chat.
  EXPECT_EQ(Rows("SELECT bd,ye,lx,gl FROM jfmx WHERE wxid='wxid_u1' ORDER BY rowid DESC LIMIT 1", 4),
            Words{"100|190|手动调整|聊天：补偿"});
  EXPECT_EQ(Admin("确认"), "没有等待确认的指令。");  // carried out once

  EXPECT_EQ(Admin("扣积分 wxid_u1 40 误充 两次"),
            "将扣除用户wxid_u1的40积分\r\n当前积分：190，调整后：150\r\n原因：误充 两次\r\n回复“确认”执行（2分钟内有效）");
  // Blanks around the confirmation are ignored, although a leading blank would stop a command from
  // being one.
  EXPECT_EQ(Admin(" 确认 "), "已扣除用户wxid_u1的40积分，当前积分：150。");
  EXPECT_EQ(Balance("wxid_u1"), "150");
  EXPECT_EQ(Mismatched(), 0);
}

TEST_F(AdminCommandsTest, AddingPointsToAWxidThatNeverToppedUpCreatesTheUser) {
  EXPECT_EQ(Admin("加积分 wxid_new 30 老客户"),
            "用户wxid_new还没有积分记录，将新建这个用户并加30积分\r\n调整后积分：30\r\n原因：老客户\r\n"
            "回复“确认”执行（2分钟内有效）");
  EXPECT_EQ(Admin("确认"), "已新建用户wxid_new并加30积分，当前积分：30。");
  // Read without a WHERE, so this also shows that no second user was made. The first ledger row
  // has its change equal to its balance, 30 and 30.
  EXPECT_EQ(Rows("SELECT wxid,jf FROM yhxx", 2), Words{"wxid_new|30"});
  EXPECT_EQ(Rows("SELECT bd,ye,lx,gl FROM jfmx", 4), Words{"30|30|手动调整|聊天：老客户"});
  EXPECT_EQ(Mismatched(), 0);
  // The user then tops up as any other.
  EXPECT_EQ(Say("wxid_new", "查询"), Words{"您的积分为:30"});
}

TEST_F(AdminCommandsTest, AnotherMessageOfTheOperatorsLetsTheQuestionLapseAndIsHandledAsUsual) {
  Credit("wxid_u1", 90);
  Admin("加积分 wxid_u1 100 补偿");
  // The operator is a user too: an ordinary query gets the ordinary answer, and the waiting change
  // is dropped by the same message.
  EXPECT_EQ(Say("wxid_admin", "查询"), Words{"查询积分失败，您从未充值过"});
  EXPECT_EQ(Admin("确认"), "没有等待确认的指令。");
  // A new command in between lapses it too, and is answered itself.
  Admin("加积分 wxid_u1 100 补偿");
  EXPECT_EQ(Admin("卡密库存"), "没有未使用的卡密。");
  EXPECT_EQ(Admin("确认"), "没有等待确认的指令。");
  // Another user's 确认 is ordinary text and neither carries it out nor lapses it.
  Admin("加积分 wxid_u1 100 补偿");
  EXPECT_EQ(Say("wxid_u1", "确认"), Words{});
  EXPECT_EQ(Admin("确认"), "已给用户wxid_u1加100积分，当前积分：190。");
}

TEST_F(AdminCommandsTest, AConfirmationLaterThanTwoMinutesDoesNothing) {
  Credit("wxid_u1", 90);
  Admin("加积分 wxid_u1 100 补偿");
  // Asked at 12:00:00 and confirmed 120 seconds later: the limit itself still counts as in time.
  FixNowLocalForTests(LocalDateTime{2026, 3, 10, 12, 2, 0});
  EXPECT_EQ(Admin("确认"), "已给用户wxid_u1加100积分，当前积分：190。");  // exactly two minutes

  Admin("加积分 wxid_u1 100 补偿");
  // The second question was asked at 12:02:00, so this is 121 seconds, one too many. The late
  // answer also clears the question, as the next confirmation shows.
  FixNowLocalForTests(LocalDateTime{2026, 3, 10, 12, 4, 1});
  EXPECT_EQ(Admin("确认"), "上一个指令已超过2分钟没有确认，已作废，没有执行。请重新发送指令。");
  EXPECT_EQ(Admin("确认"), "没有等待确认的指令。");
  // A clock set back cannot say how long ago it was asked.
  Admin("加积分 wxid_u1 100 补偿");
  FixNowLocalForTests(LocalDateTime{2026, 3, 10, 11, 0, 0});
  EXPECT_EQ(Admin("确认"), "上一个指令已超过2分钟没有确认，已作废，没有执行。请重新发送指令。");
  // Of the three questions only the first was carried out: 90 + 100.
  EXPECT_EQ(Balance("wxid_u1"), "190");
}

TEST_F(AdminCommandsTest, AConfirmationIsRefusedWhenTheBalanceOrTheUserChangedSince) {
  Credit("wxid_u1", 90);
  Admin("扣积分 wxid_u1 50 误充");
  // Makes the balance 100 where the question said 90. Taking 50 would still be possible, but the
  // operator agreed to the figures shown, so any change refuses it.
  Credit("wxid_u1", 10);  // a transfer in between
  EXPECT_EQ(Admin("确认"), "该用户的积分刚刚变为100，积分未调整，请重新发送指令。");
  EXPECT_EQ(Balance("wxid_u1"), "100");

  Admin("加积分 wxid_u2 50 补偿");
  Credit("wxid_u2", 5);  // the user topped up before the confirmation
  EXPECT_EQ(Admin("确认"), "该用户刚刚有了积分（当前积分5），积分未调整，请重新发送指令。");
  EXPECT_EQ(Balance("wxid_u2"), "5");

  Admin("扣积分 wxid_u1 50 误充");
  // The user is gone between question and confirmation; the adjustment must not bring the row
  // back.
  ASSERT_TRUE(Exec("DELETE FROM yhxx WHERE wxid='wxid_u1'"));
  EXPECT_EQ(Admin("确认"), "该用户已不存在，积分未调整。");
}

TEST_F(AdminCommandsTest, PointsCommandsRefuseWhatTheWindowRefuses) {
  Credit("wxid_u1", 90);
  // Chosen against the upper limit: 2147483600 + 48 is 2147483648, one above 2147483647.
  Credit("wxid_rich", 2147483600);
  std::string reason50, reason51;
  // The limit counts characters, not bytes: fifty of these, each longer than one byte, still pass,
  // and one more letter makes 51.
  for (int i = 0; i < 50; ++i) reason50 += "字";
  reason51 = reason50 + "a";
  struct Case {
    std::string text, answer;
  };
  const Case cases[] = {
      {"加积分", "用法：加积分 wxid 积分 原因，例如：加积分 wxid_abc 100 补偿"},
      {"扣积分 wxid_u1 10", "用法：扣积分 wxid 积分 原因，例如：扣积分 wxid_abc 100 误充"},
      {"加积分 wxid_u1 1.5 补偿", "积分必须是正整数，积分未调整。\r\n用法：加积分 wxid 积分 原因，例如：加积分 wxid_abc 100 补偿"},
      {"加积分 wxid_u1 0 补偿", "积分必须是正整数，积分未调整。\r\n用法：加积分 wxid 积分 原因，例如：加积分 wxid_abc 100 补偿"},
      {"加积分 wxid_u1 -5 补偿", "积分必须是正整数，积分未调整。\r\n用法：加积分 wxid 积分 原因，例如：加积分 wxid_abc 100 补偿"},
      {"加积分 wxid_u1 10 " + reason51, "原因最多50个字，现在有51个字，积分未调整。"},
      {"扣积分 wxid_none 10 误充", "没有找到用户wxid_none（从未充值过），积分未调整。"},
      {"扣积分 wxid_u1 91 误充", "调整后积分不能小于0：该用户当前积分为90，积分未调整。"},
      {"加积分 wxid_rich 48 补偿", "调整后积分不能超过2147483647：该用户当前积分为2147483600，积分未调整。"},
      {"加积分 wxid_none 2147483648 补偿", "调整后积分不能超过2147483647，积分未调整。"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Admin(c.text), c.answer) << c.text;
    // A refused command must leave nothing waiting, or a later "确认" would carry out what was just
    // turned down.
    EXPECT_EQ(Admin("确认"), "没有等待确认的指令。") << c.text;
  }
  // Fifty characters are allowed; the full-width digits are a number as in the window.
  EXPECT_TRUE(StartsWith(Admin("加积分 wxid_u1 \xA3\xB1\xA3\xB0 " + reason50), "将给用户wxid_u1加10积分"));
  // Just the two credits from the start of the test: the last command was accepted but never
  // confirmed, so it wrote nothing.
  EXPECT_EQ(Rows("SELECT count(*) FROM jfmx").at(0), "2");
}

TEST_F(AdminCommandsTest, EndingAnOrderByHandGoesThroughTheOrdersPagesSettlement) {
  Credit("wxid_u1", 90);
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ASSERT_TRUE(AddOrder("wxid_u1", "Alice", "加速", "10", "C1", "2026年3月10日9时", "wxid_took"));
    ASSERT_TRUE(AddOrder("wxid_u1", "Alice", "加速", "10", "C2", "2026年3月10日9时", "wxid_took"));
  }
  EXPECT_EQ(Admin("完成订单 C1"),
            "将手动完成这个订单：\r\n邀请码：C1\r\n商品：加速\r\n用户：wxid_u1（Alice）\r\n"
            "订单将设为“已完成”，并给用户发送订单成功的通知。\r\n回复“确认”执行（2分钟内有效）");
  // Say and not Admin, because the confirmation sends two messages: the customer's notice first,
  // then the operator's answer.
  EXPECT_EQ(Say("wxid_admin", "确认"),
            (Words{"wxid_u1<-完成加速",
                   "订单已手动完成，状态为“已完成”。\r\n邀请码：C1\r\n商品：加速\r\n用户：wxid_u1（Alice）\r\n已通知用户。"}));
  EXPECT_EQ(Rows("SELECT 状态 FROM 订单列表 WHERE 邀请码='C1'"), Words{"已完成"});

  EXPECT_EQ(Admin("退款订单 C2"),
            "将给这个订单手动退款：\r\n邀请码：C2\r\n商品：加速\r\n用户：wxid_u1（Alice）\r\n"
            "订单将设为“已失败”，退还用户10积分，并给用户发送订单失败和退款的通知。\r\n回复“确认”执行（2分钟内有效）");
  EXPECT_EQ(Say("wxid_admin", "确认"),
            (Words{"wxid_u1<-失败加速", "wxid_u1<-退款成功！\r退款积分：10\r订单邀请码：C2",
                   "订单已手动退款，状态为“已失败”。\r\n邀请码：C2\r\n商品：加速\r\n用户：wxid_u1（Alice）\r\n"
                   "已退还用户10积分。\r\n已通知用户。"}));
  // 90 plus the 10 refunded. Adding the orders took no points here, and completing C1 moved none.
  EXPECT_EQ(Balance("wxid_u1"), "100");
  EXPECT_EQ(Mismatched(), 0);
  const Words logs = host_.TakeLogs();
  EXPECT_NE(std::find(logs.begin(), logs.end(), "插件例子消息 | 订单已手动退款：邀请码：C2 商品：加速 用户：wxid_u1 退还积分：10"),
            logs.end());

  // Ended since: by another message's turn or the window.
  EXPECT_EQ(Admin("完成订单 C2"), "邀请码为“C2”的订单没有进行中的（最近一个的状态是“已失败”），只有进行中的订单可以手动完成。");
  EXPECT_EQ(Admin("完成订单 NONE"), "没有邀请码为“NONE”的订单，订单未改变。");
  EXPECT_EQ(Admin("完成订单"), "用法：完成订单 邀请码，例如：完成订单 ABC123");
}

TEST_F(AdminCommandsTest, SeveralOrdersInProgressUnderOneCodeAreChosenByNumber) {
  Credit("wxid_u1", 90);
  Order("wxid_u1", "R1", "2026年3月10日9时");
  Order("wxid_u2", "R1", "2026年3月10日10时");
  EXPECT_EQ(Admin("退款订单 R1"),
            "邀请码为“R1”的进行中订单有2个：\r\n1. 加速 wxid_u1 2026年3月10日9时\r\n2. 加速 wxid_u2 2026年3月10日10时\r\n"
            "请在指令后加上编号，例如：退款订单 R1 2");
  // The numbered list is an answer, not a question, so there is nothing to confirm until a number
  // is given.
  EXPECT_EQ(Admin("确认"), "没有等待确认的指令。");
  EXPECT_EQ(Admin("退款订单 R1 3"), "编号“3”不对：邀请码为“R1”的进行中订单编号是1到2，订单未改变。");
  EXPECT_TRUE(StartsWith(Admin("完成订单 R1 2"), "将手动完成这个订单：\r\n邀请码：R1\r\n商品：加速\r\n用户：wxid_u2"));
  // The order ends another way before the confirmation.
  ASSERT_TRUE(Exec("UPDATE 订单列表 SET 状态='已失败' WHERE 微信id='wxid_u2'"));
  EXPECT_EQ(Admin("确认"), "这个订单的状态刚刚变为“已失败”，订单未改变。");
  // Only the row changed by the test itself differs; the refused confirmation touched neither
  // order.
  EXPECT_EQ(Rows("SELECT 状态 FROM 订单列表 ORDER BY rowid"), (Words{"进行中", "已失败"}));
}

TEST_F(AdminCommandsTest, ReadingCommandsAnswerFromTheTablesOwners) {
  Credit("wxid_u1", 90);
  Credit("wxid_u10", 5);
  Credit("wxid_zz", 7);
  ASSERT_TRUE(Exec("UPDATE yhxx SET yqm='Q7' WHERE wxid='wxid_zz'"));
  // The text is matched anywhere in the wxid, so it finds wxid_u1 and wxid_u10 but not wxid_zz.
  // With several hits the ledger is left out.
  EXPECT_EQ(Admin("查用户 wxid_u"),
            "找到2个用户：\r\n1. wxid_u1（Nwxid_u1） 积分：90\r\n2. wxid_u10（Nwxid_u10） 积分：5\r\n只找到一个用户时会显示积分明细。");
  // A wxid typed in full names its user; % is matched as itself.
  EXPECT_EQ(Admin("查用户 wxid_u1"),
            "用户：wxid_u1（Nwxid_u1）\r\n积分：90\r\n最近1条积分明细：\r\n2026年3月10日12时 转账充值 90 余额90 1");
  // Invite codes of users are found whatever the case, "q7" for Q7, while the order search below
  // tells "z9" from Z9.
  EXPECT_TRUE(StartsWith(Admin("查用户 q7"), "用户：wxid_zz（Nwxid_zz）"));
  EXPECT_EQ(Admin("查用户 %"), "没有找到wxid、昵称或邀请码含有“%”的用户。");
  EXPECT_EQ(Admin("查用户"), "用法：查用户 wxid、昵称或邀请码（写其中一部分也可以），例如：查用户 wxid_abc");
  for (int i = 0; i < 4; ++i) Credit("wxid_more" + std::to_string(i), 1);
  EXPECT_TRUE(StartsWith(Admin("查用户 wxid"), "找到超过5个用户，前5个："));

  // Dated 1 to 12 March, without an hour. Number 10 in the answer is the one of 10 March, so the
  // list runs from the oldest and stops at ten.
  for (int i = 0; i < 12; ++i) Order("wxid_u1", "Z9", "2026年3月" + std::to_string(i + 1) + "日");
  const std::string orders = Admin("查订单 Z9");
  EXPECT_EQ(orders.substr(0, orders.find("\r\n")), "邀请码为“Z9”的订单共12个：");
  EXPECT_NE(orders.find("\r\n10. 加速 10积分 wxid_u1 进行中 2026年3月10日\r\n还有2个，请在订单列表中查看。"), std::string::npos);
  EXPECT_EQ(Admin("查订单 z9"), "没有邀请码为“z9”的订单。");

  // Overdue past 24 hours, the longest waiting first.
  const std::string overdue = Admin("超时订单");
  EXPECT_EQ(overdue.substr(0, overdue.find("\r\n")), "超时订单（进行中超过24小时）共9个，等得最久的在前：");
  // A date without an hour counts from midnight: 1 March to noon on 10 March is 9 × 24 + 12 = 228
  // hours. The order of 9 March has waited 36 and is the ninth; that of 10 March has waited 12 and
  // is not overdue.
  EXPECT_NE(overdue.find("\r\n1. Z9 加速 wxid_u1 已等228小时\r\n2. Z9 加速 wxid_u1 已等204小时"), std::string::npos);
  ASSERT_TRUE(Exec("UPDATE 订单列表 SET 状态='已完成'"));
  EXPECT_EQ(Admin("超时订单"), "没有超时订单（进行中超过24小时）。");

  ASSERT_TRUE(Exec("INSERT INTO kmxx(km,mr,zt) VALUES('K1','100','未使用'),('K2','20','未使用'),('K3','100','未使用'),"
                   "('K4','20','已使用')"));
  // Face values are sorted as numbers, since as text 100 would come before 20. The used K4 is not
  // counted.
  EXPECT_EQ(Admin("卡密库存"), "未使用的卡密：\r\n面值20：1张\r\n面值100：2张\r\n共3张");
}

TEST_F(AdminCommandsTest, TodaysFiguresAreTheStatisticsWindowsTodayRow) {
  Credit("wxid_u1", 90);
  Credit("wxid_u2", 10);
  // An earlier row makes wxid_old no new user today, and its own 0.05 stays out of today's income.
  ASSERT_TRUE(Exec("INSERT INTO jfmx(wxid,bd,ye,lx,gl,sj) VALUES('wxid_old','5','5','转账充值','0.05','2026年3月1日')"));
  ASSERT_TRUE(Exec("INSERT INTO jfmx(wxid,bd,ye,lx,gl,sj) VALUES('wxid_old','5','10','转账充值','0.05','2026年3月10日')"));
  Order("wxid_u1", "T1", "2026年3月10日8时");
  Order("wxid_u1", "T2", "2026年3月10日9时", kOrderCompleted);
  // Income adds up the transfers' amounts, 1 + 1 + 0.05, and not their points. wxid_old has ledger
  // rows but no row in yhxx, so the users number 2 and the balances sum to 90 + 10.
  EXPECT_EQ(Admin("今日统计"),
            "今日统计：\r\n新用户：2\r\n转账收入：2.05元\r\n卡密积分：0\r\n订单：2（已完成1，已失败0，进行中1）"
            "\r\n扣除积分：0，退还积分：0\r\n用户数：2，积分余额合计：100");
}

TEST_F(AdminCommandsTest, ADatabaseThatCannotBeReadIsToldInChineseAndLoggedWithItsReason) {
  Credit("wxid_u1", 90);
  Admin("加积分 wxid_u1 100 补偿");
  // Closed after the question was answered, so it is the confirmation that meets the failure. The
  // operator reads a general text, and the exact reason goes to the log only.
  CloseDatabase();
  EXPECT_EQ(Admin("确认"), "数据库暂时不能读写（可能被其他程序占用），积分未调整，请稍后再试。");
  EXPECT_EQ(host_.TakeLogs(), Words{"插件例子消息 | 聊天调整积分失败：wxid_u1 原因：数据库未打开"});
  EXPECT_EQ(Admin("卡密库存"), "数据库暂时不能读取（可能被其他程序占用），请稍后再试。");
  EXPECT_EQ(host_.TakeLogs(), Words{"插件例子消息 | 管理指令“卡密库存”未完成，数据库不可读 原因：数据库未打开"});
}

TEST_F(AdminCommandsTest, OnlyTheOperatorsTextMessagesAreCommands) {
  Credit("wxid_u1", 90);
  EXPECT_EQ(Say("wxid_u1", "管理帮助"), Words{});
  EXPECT_EQ(Say("wxid_u1", "加积分 wxid_u1 100 补偿"), Words{});
  EXPECT_EQ(Say("wxid_admin", "管理帮助", 2002), Words{"小程序唯一ID\r\n"});
  EXPECT_EQ(Balance("wxid_u1"), "90");
  EXPECT_TRUE(StartsWith(Admin("管理帮助"), "管理指令（只有管理员可用）"));
  // Takes effect with the next message: wxid_admin, answered a moment ago, is no longer the
  // operator.
  ASSERT_TRUE(WriteSetting("管理员id", ""));
  EXPECT_EQ(Say("", "管理帮助"), Words{});
  EXPECT_EQ(Say("wxid_admin", "管理帮助"), Words{});
}

}  // namespace
}  // namespace quorvel
