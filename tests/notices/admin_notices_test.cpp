// The operator's notices: each problem told once when it starts and once when
// it clears, at most 30 an hour with a line for the rest once the hour is
// over, a bounded wait for a robot, and nothing at all with the switch off
// or no 管理员id.
#include "notices/admin_notices.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/robots.h"
#include "host_recorder.h"
#include "platform/clock.h"
#include "platform/config_dir.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

class AdminNoticesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigDir() = dir_.Dir();
    WriteConfig("管理员id=wxid_admin\r\n");
    notices_testing::Reset();
    ForgetRobots();
    At(10, 0);
  }
  void TearDown() override {
    notices_testing::Reset();
    ForgetRobots();
    FixNowLocalForTests(std::nullopt);
  }
  // cfg.ini with these lines under [配置].
  void WriteConfig(const std::string& lines) {
    std::ofstream(dir_.File("cfg.ini"), std::ios::binary) << "[配置]\r\n" << lines;
  }
  static void At(int hour, int minute) { FixNowLocalForTests(LocalDateTime{2026, 5, 4, hour, minute, 0}); }
  // What went to the operator since the last look: robot, then text.
  std::vector<std::pair<std::string, std::string>> Sent() {
    std::vector<std::pair<std::string, std::string>> sent;
    for (const auto& args : host_.Take("Api_SendTextMsg")) {
      EXPECT_EQ(args.size(), 3u);
      if (args.size() != 3) continue;
      EXPECT_EQ(args[1], "wxid_admin");
      sent.emplace_back(args[0], args[2]);
    }
    return sent;
  }
  std::vector<std::string> SentTexts() {
    std::vector<std::string> texts;
    for (auto& [robot, text] : Sent()) texts.push_back(text);
    return texts;
  }

  test::TempDir dir_;
  test::HostRecorder host_;
};

// A problem is worth telling once when it starts and once when it is over,
// not at every message that meets it.
TEST_F(AdminNoticesTest, AProblemIsToldWhenItStartsAndWhenItClearsOnly) {
  NoteRobotSpoke("wxid_bot");
  struct Step {
    bool starts;
    bool told;
    const char* text;
  } steps[] = {
      {true, true, "坏了"},     {true, false, "还是坏的"}, {false, true, "好了"},
      {false, false, "仍然好"}, {true, true, "又坏了"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    const bool told = s.starts ? ProblemStarts(Problem::Database, s.text) : ProblemClears(Problem::Database, s.text);
    EXPECT_EQ(told, s.told);
    EXPECT_EQ(ProblemIsOn(Problem::Database), s.starts);
    SendAdminNotices();
    const std::vector<std::string> sent = SentTexts();
    EXPECT_EQ(sent, s.told ? std::vector<std::string>{s.text} : std::vector<std::string>{});
  }
  // The problems are apart: another starts on its own.
  EXPECT_TRUE(ProblemStarts(Problem::Books, "对账不符"));
  // A reminder goes while the problem is on; a forgotten one clears silently.
  EXPECT_TRUE(ProblemGoesOn(Problem::OverdueOrders, "仍有超时订单"));
  ForgetProblem(Problem::Books);
  EXPECT_FALSE(ProblemClears(Problem::Books, "对账相符"));
  SendAdminNotices();
  EXPECT_EQ(SentTexts(), (std::vector<std::string>{"对账不符", "仍有超时订单"}));
}

TEST_F(AdminNoticesTest, AnOrderNoticeGoesThroughItsRobotTheOthersThroughTheLastToSpeak) {
  NoteRobotSpoke("wxid_bot2");
  NoticeToAdmin("订单失败", "wxid_bot1");
  NoticeToAdmin("转账未收款");
  SendAdminNotices();
  EXPECT_EQ(Sent(), (std::vector<std::pair<std::string, std::string>>{{"wxid_bot1", "订单失败"},
                                                                      {"wxid_bot2", "转账未收款"}}));
}

// 30 an hour, counted from the first sent in it; the rest is counted and
// said in one line once the hour is over, which counts toward no hour.
TEST_F(AdminNoticesTest, ThirtyAnHourThenOneLineForTheRestAfterTheHour) {
  NoteRobotSpoke("wxid_bot");
  for (int i = 1; i <= 31; ++i) {
    At(10, i);  // the hour began at 10:01
    NoticeToAdmin("通知" + std::to_string(i));
    SendAdminNotices();
  }
  std::vector<std::string> sent = SentTexts();
  ASSERT_EQ(sent.size(), 30u);
  EXPECT_EQ(sent.back(), "通知30");
  At(10, 50);
  NoticeToAdmin("通知32");
  SendAdminNotices();
  At(11, 0);  // 59 minutes in
  SendAdminNotices();
  EXPECT_TRUE(SentTexts().empty());

  At(11, 1);  // the hour is over: the summary, then 30 more may go
  for (int i = 33; i <= 63; ++i) NoticeToAdmin("通知" + std::to_string(i));
  SendAdminNotices();
  sent = SentTexts();
  ASSERT_EQ(sent.size(), 31u);
  EXPECT_EQ(sent[0], "另有2条通知未发，详见日志");
  EXPECT_EQ(sent[1], "通知33");
  EXPECT_EQ(sent[30], "通知62");

  At(12, 1);
  SendAdminNotices();
  EXPECT_EQ(SentTexts(), std::vector<std::string>{"另有1条通知未发，详见日志"});
  // Nothing held back: an hour over says nothing.
  At(13, 2);
  SendAdminNotices();
  EXPECT_TRUE(SentTexts().empty());
}

// Before any robot has spoken since enable a notice waits, at most 20 of
// them; the rest is logged. The first robot to speak takes them.
TEST_F(AdminNoticesTest, NoticesWaitForARobotAtMostTwenty) {
  for (int i = 1; i <= 22; ++i) NoticeToAdmin("通知" + std::to_string(i));
  SendAdminNotices();
  EXPECT_TRUE(Sent().empty());
  const std::vector<std::string> logs = host_.TakeLogs();
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0], "插件例子消息 | 通知管理员未发：还没有机器人收到过消息，等待发送的通知已有20条。通知内容：通知21");

  NoteRobotSpoke("wxid_bot");
  SendAdminNotices();
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 20u);
  EXPECT_EQ(sent.front(), (std::pair<std::string, std::string>{"wxid_bot", "通知1"}));
  EXPECT_EQ(sent.back().second, "通知20");
}

// With the switch off or no 管理员id nothing goes and nothing waits: turned
// on again, the operator gets only what comes after.
TEST_F(AdminNoticesTest, TheSwitchOffOrNoAdminIdSendsNothingAndKeepsNothing) {
  const char* configs[] = {"管理员id=wxid_admin\r\n通知管理员=假\r\n", "管理员id=\r\n通知管理员=真\r\n", "",
                           "管理员id=888@chatroom\r\n"};
  for (const char* config : configs) {
    SCOPED_TRACE(config);
    WriteConfig(config);
    EXPECT_FALSE(AdminNoticesOn());
    NoticeToAdmin("转账未收款", "wxid_bot");
    EXPECT_FALSE(ProblemStarts(Problem::Database, "数据库坏了"));
    EXPECT_TRUE(ProblemIsOn(Problem::Database));  // the state is kept all the same
    ForgetProblem(Problem::Database);
    NoteRobotSpoke("wxid_bot");
    SendAdminNotices();
    ForgetRobots();
    WriteConfig("管理员id=wxid_admin\r\n");
    NoteRobotSpoke("wxid_bot");
    SendAdminNotices();
    EXPECT_TRUE(Sent().empty());
    ForgetRobots();
  }
  // Switched off while one waits: it is dropped, not sent later.
  NoticeToAdmin("等机器人");
  WriteConfig("管理员id=wxid_admin\r\n通知管理员=假\r\n");
  SendAdminNotices();
  WriteConfig("管理员id=wxid_admin\r\n通知管理员=真\r\n");
  EXPECT_TRUE(AdminNoticesOn());
  NoteRobotSpoke("wxid_bot");
  SendAdminNotices();
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace quorvel
