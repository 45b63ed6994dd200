// The order and ledger time text read back: exactly the forms TimeText
// writes, and the numbers the orders' ages are compared by.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <tuple>

#include "platform/code_page.h"

namespace quorvel {
namespace {

auto Fields(const LocalDateTime& t) { return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second); }

TEST(ClockTest, ParseTimeTextReadsEveryFormTimeTextWrites) {
  struct Case {
    const char* text;
    LocalDateTime time;
  } cases[] = {
      {"2024年3月5日14时7分9秒", {2024, 3, 5, 14, 7, 9}},
      {"2024年3月5日14时7分", {2024, 3, 5, 14, 7, 0}},          // second left out
      {"2024年3月5日14时", {2024, 3, 5, 14, 0, 0}},             // minute and second
      {"2024年3月5日", {2024, 3, 5, 0, 0, 0}},                  // midnight
      {"2024年3月5日0时0分9秒", {2024, 3, 5, 0, 0, 9}},         // zeros before a field kept
      {"2024年3月5日14时0分9秒", {2024, 3, 5, 14, 0, 9}},
      {"2024年12月31日23时59分59秒", {2024, 12, 31, 23, 59, 59}},
      {"2024年2月29日", {2024, 2, 29, 0, 0, 0}},                // leap year
      {"2000年2月29日10时", {2000, 2, 29, 10, 0, 0}},           // leap by 400
      {"1年1月1日", {1, 1, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LocalDateTime gbk{1, 1, 1, 1, 1, 1}, utf8;
    ASSERT_TRUE(ParseTimeText(c.text, gbk));
    EXPECT_EQ(Fields(gbk), Fields(c.time));
    EXPECT_EQ(TimeText(gbk), c.text);
    // The same text as the database holds it.
    std::string stored;
    ASSERT_TRUE(GbkToUtf8(c.text, stored));
    ASSERT_TRUE(ParseTimeTextUtf8(stored, utf8));
    EXPECT_EQ(Fields(utf8), Fields(c.time));
  }
}

TEST(ClockTest, ParseTimeTextRefusesWhatTimeTextNeverWrites) {
  const char* const cases[] = {
      "",
      "2024年",
      "2024年3月",
      "2024年3月5",                   // no unit
      "2024年3月5日14",
      "2024年3月5日14时7",
      "2024年3月5日14时7分9",
      "2024年3月5日0时",               // zero fields TimeText leaves out
      "2024年3月5日14时0分",
      "2024年3月5日14时7分0秒",
      "2024年3月5日0时0分0秒",
      "2024年03月05日",               // leading zeros
      "2024年3月5日09时",
      "02024年3月5日",
      "0年1月1日",                    // out of range
      "2024年0月5日",
      "2024年13月5日",
      "2024年3月0日",
      "2024年3月32日",
      "2024年4月31日",
      "2023年2月29日",                // no leap year
      "1900年2月29日",
      "2024年3月5日24时",
      "2024年3月5日14时60分",
      "2024年3月5日14时7分60秒",
      "2024-3-5 14:07:09",            // other separators
      "2024/3/5",
      "2024年3月5号",
      "2024年3月5日14点7分",
      "2024年3月5日14时7分9秒 ",       // blanks, signs, tails
      " 2024年3月5日",
      "2024年 3月5日",
      "+2024年3月5日",
      "2024年3月5日14时-7分",
      "2024年3月5日x",
      "2024年3月5日14时7分9秒9",
      "１２３４年3月5日",              // full-width digits
      "12345年3月5日",
      "进行中",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    LocalDateTime t;
    EXPECT_FALSE(ParseTimeText(text, t));
    std::string stored;
    ASSERT_TRUE(GbkToUtf8(text, stored));
    EXPECT_FALSE(ParseTimeTextUtf8(stored, t));
  }
  // Each encoding reads its own units only.
  LocalDateTime t;
  std::string stored;
  ASSERT_TRUE(GbkToUtf8("2024年3月5日", stored));
  EXPECT_FALSE(ParseTimeText(stored, t));
  EXPECT_FALSE(ParseTimeTextUtf8("2024年3月5日", t));
}

TEST(ClockTest, LocalSecondsCountFromTheEpochAcrossMonthsAndYears) {
  struct Case {
    LocalDateTime time;
    int64_t seconds;
  } cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{1970, 1, 2, 0, 0, 1}, 86401},
      {{2000, 3, 1, 0, 0, 0}, 951868800},
      {{2024, 3, 5, 14, 7, 9}, 1709647629},
      {{1969, 12, 31, 23, 59, 59}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(LocalSeconds(c.time), c.seconds) << TimeText(c.time);
  // A day's last second and the next day's first are one apart, leap day too.
  EXPECT_EQ(LocalSeconds({2024, 3, 1, 0, 0, 0}) - LocalSeconds({2024, 2, 29, 23, 59, 59}), 1);
  EXPECT_EQ(LocalSeconds({2025, 1, 1, 0, 0, 0}) - LocalSeconds({2024, 12, 31, 23, 59, 59}), 1);
}

TEST(ClockTest, NowLocalCanBeFixedAndFreedAgain) {
  FixNowLocalForTests(LocalDateTime{1999, 6, 7, 8, 9, 10});
  EXPECT_EQ(Fields(NowLocal()), Fields(LocalDateTime{1999, 6, 7, 8, 9, 10}));
  FixNowLocalForTests(std::nullopt);
  EXPECT_GT(NowLocal().year, 1999);
}

}  // namespace
}  // namespace quorvel
