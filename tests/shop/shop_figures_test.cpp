// The figures' money and date arithmetic: fen worded as yuan, and the days
// counted back across months, leap days and years.
#include "shop/shop_figures.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(ShopFiguresTest, YuanAndDates) {
  struct Case {
    int64_t fen;
    const char* text;
  } cases[] = {{0, "0"}, {1, "0.01"}, {10, "0.1"}, {1250, "12.5"}, {1205, "12.05"}, {1200, "12"}, {-250, "-2.5"}};
  for (const Case& c : cases) EXPECT_EQ(YuanText(c.fen), c.text) << c.fen;
  struct Day {
    LocalDateTime from;
    int days;
    int y, m, d;
  } days[] = {{{2026, 3, 1}, 1, 2026, 2, 28}, {{2024, 3, 1}, 1, 2024, 2, 29}, {{2027, 1, 5}, 30, 2026, 12, 6},
              {{2026, 12, 12}, 0, 2026, 12, 12}};
  for (const Day& d : days) {
    const LocalDateTime t = DaysBefore(d.from, d.days);
    EXPECT_EQ(t.year * 10000 + t.month * 100 + t.day, d.y * 10000 + d.m * 100 + d.d);
  }
}

}  // namespace
}  // namespace quorvel
