// The plug-in's turns between events, seen from the host: what the first event
// of a new day writes to the host's log.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "boundary/events.h"
#include "host/robots.h"
#include "host_recorder.h"
#include "notices/admin_notices.h"
#include "platform/clock.h"
#include "platform/config_dir.h"
#include "storage/database.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "temp_dir.h"
#include "window/held_database.h"

namespace quorvel {
namespace {

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override { FixNowLocalForTests(LocalDateTime{2026, 3, 10, 12, 0, 0}); }
  void TearDown() override {
    OnEventStop(1);
    FixNowLocalForTests(std::nullopt);
  }
  void Enable() {
    // The configuration directory ends with its separator, as the host gives it.
    OnEventInit(dir_.Dir());
    OnEventEnable();
  }
  static void AddOrder(const char* code, const char* time) {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ASSERT_TRUE(PluginDb().Execute("INSERT INTO 订单列表 VALUES('wxid_a','Alice','加速','10',?,'进行中',?)",
                                   {std::string(code), std::string(time)}));
  }
  // The log lines about overdue orders since the last look.
  std::vector<std::string> OverdueLines() {
    std::vector<std::string> found;
    for (const std::string& line : host_.TakeLogs())
      if (line.find("个订单进行中已超过") != std::string::npos) found.push_back(line);
    return found;
  }

  test::HostRecorder host_;
  test::TempDir dir_;
};

// Orders that wait too long are counted once a day, at the first event of the
// day, so an operator away since the enable still reads of them.
TEST_F(EventsTest, TheFirstEventOfANewDayLogsTheOrdersWaitingTooLong) {
  Enable();
  EXPECT_TRUE(OverdueLines().empty());  // none at enable
  AddOrder("A1", "2026年3月9日8时");
  AddOrder("A2", "2026年3月10日11时");
  OnAnyEvent();
  EXPECT_TRUE(OverdueLines().empty());  // the same day: counted at enable already

  FixNowLocalForTests(LocalDateTime{2026, 3, 11, 0, 0, 5});
  OnAnyEvent();
  EXPECT_EQ(OverdueLines(), std::vector<std::string>{"插件例子消息 | 有1个订单进行中已超过24小时，请在订单列表中处理"});
  OnAnyEvent();
  EXPECT_TRUE(OverdueLines().empty());  // once a day

  FixNowLocalForTests(LocalDateTime{2026, 3, 12, 9, 0, 0});
  OnAnyEvent();
  EXPECT_EQ(OverdueLines(), std::vector<std::string>{"插件例子消息 | 有2个订单进行中已超过24小时，请在订单列表中处理"});
}

// The operator's notices, as the boundary raises them between events.
class EventNoticesTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    notices_testing::Reset();
    std::ofstream(dir_.File("cfg.ini"), std::ios::binary) << "[配置]\r\n管理员id=wxid_admin\r\n";
    Enable();
    NoteRobotSpoke("wxid_bot");
    Event();  // what the enable raised is sent
    host_.TakeLogs();
    Notices();
  }
  void TearDown() override {
    EventsTest::TearDown();
    notices_testing::Reset();
  }
  static void At(int hour, int minute) { FixNowLocalForTests(LocalDateTime{2026, 3, 10, hour, minute, 0}); }
  static void Event() {
    OnAnyEvent();
    OnEventDone();
  }
  std::vector<std::string> Notices() {
    std::vector<std::string> texts;
    for (const auto& args : host_.Take("Api_SendTextMsg"))
      if (args.size() == 3 && args[1] == "wxid_admin") texts.push_back(args[2]);
    return texts;
  }
  // The plug-in's own read and write of the file, as chat makes them.
  static bool Read() {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    SqliteDataset ds;
    return ds.Open("SELECT count(*) FROM yhxx", PluginDb()) && ds.Next();
  }
  static bool Write() {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    return static_cast<bool>(PluginDb().Execute("UPDATE yhxx SET jf=jf WHERE wxid=?", {std::string("nobody")}));
  }
};

// Orders grow overdue between days too: counted again every five minutes,
// told when the count rises above 0 and when it is back to 0, not in between.
TEST_F(EventNoticesTest, OverdueOrdersAreCountedEveryFewMinutesAndToldOnChangeOnly) {
  AddOrder("A1", "2026年3月9日12时2分");  // overdue from 12:02
  At(12, 4);
  Event();
  EXPECT_TRUE(Notices().empty());  // counted at enable, not again so soon
  At(12, 5);
  Event();
  EXPECT_EQ(Notices(), std::vector<std::string>{"有1个订单进行中已超过24小时\r最早的一个：邀请码A1，商品加速，下单时间2026年3月9日12时2分"
                                                "\r请在管理窗口订单列表的“超时订单”中查看，手动完成或手动退款。"});
  EXPECT_EQ(OverdueLines(), std::vector<std::string>{"插件例子消息 | 有1个订单进行中已超过24小时，请在订单列表中处理"});
  AddOrder("A2", "2026年3月9日8时");
  At(12, 20);
  Event();
  EXPECT_TRUE(Notices().empty());  // still above 0 the same day
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ASSERT_TRUE(PluginDb().Execute("UPDATE 订单列表 SET 状态='已完成'"));
  }
  At(12, 26);
  Event();
  EXPECT_EQ(Notices(), std::vector<std::string>{"超时订单已处理完，现在没有进行中超过24小时的订单。"});
  EXPECT_EQ(host_.TakeLogs(), std::vector<std::string>{"插件例子消息 | 超时订单已处理完，现在没有进行中超过24小时的订单"});
}

// tovu.db held by another program: told at the first failure, not at the
// ones after; a read that works again does not end it while the last write
// failed; the first write that works does, once.
TEST_F(EventNoticesTest, ADatabaseThatFailsIsToldOnceAndItsRecoveryOnce) {
  // Prepared before the hold, so the hold fails the write itself.
  EXPECT_TRUE(Write());
  Event();
  EXPECT_TRUE(Notices().empty());
  {
    test::HeldDatabase held(dir_.File("tovu.db"));
    EXPECT_FALSE(Write());
    Event();
    const std::vector<std::string> started = Notices();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].rfind("tovu.db无法读写：database is locked\r", 0), 0u) << started[0];
    EXPECT_FALSE(Read());
    Event();
    EXPECT_TRUE(Notices().empty());
  }
  EXPECT_TRUE(Read());
  Event();
  EXPECT_TRUE(Notices().empty());
  EXPECT_TRUE(Write());
  Event();
  EXPECT_EQ(Notices(), std::vector<std::string>{"tovu.db已恢复正常读写。"});
  EXPECT_EQ(host_.TakeLogs(), std::vector<std::string>{"插件例子消息 | tovu.db已恢复正常读写"});
  EXPECT_TRUE(Write());
  Event();
  EXPECT_TRUE(Notices().empty());
}

}  // namespace
}  // namespace quorvel
