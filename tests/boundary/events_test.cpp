// The plug-in's turns between events, seen from the host: what the first event
// of a new day writes to the host's log.
#include <gtest/gtest.h>

#include <mutex>

#include "boundary/events.h"
#include "host_recorder.h"
#include "platform/clock.h"
#include "platform/config_dir.h"
#include "storage/database.h"
#include "storage/sqlite_db.h"
#include "temp_dir.h"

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

}  // namespace
}  // namespace quorvel
