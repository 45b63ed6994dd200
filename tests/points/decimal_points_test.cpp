// Money turned into points from the decimal texts, exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "points/decimal_points.h"
#include "points/points_book.h"

namespace quorvel {
namespace {

TEST(PointsForAmountTest, ExactProductTruncatedTowardZero) {
  struct Case {
    std::string amount, ratio;
    int64_t points;
  };
  const std::vector<Case> cases = {
      {"10", "100", 1000},
      // A binary product lands just below these and used to lose a point.
      {"0.29", "100", 29},
      {"1.15", "100", 115},
      {"0.01", "100", 1},
      {"4.35", "100", 435},
      {"19.99", "100", 1999},
      {"47.9", "1", 47},
      {"0.333", "3", 0},  // 0.999 truncates to 0
      {"2.5", "0.5", 1},  // 1.25
      {"1e2", "0.5", 50},
      {"100", "1.5e-1", 15},
      {"１.５", "１０", 15},  // full-width forms fold
      {" 2.5", "2", 5},
      {"2.5元", "2", 5},  // the number ends at the first other character
      {".5", "10", 5},
      {"5.", "10", 50},
      {"000.0100", "0100", 1},
      {"-1.5", "100", -150},
      {"1.5", "-100", -150},
      {"-1.5", "-100", 150},
      {"abc", "100", 0},
      {"", "100", 0},
      {"10", "", 0},
      {"10", "0", 0},
      {"0.001", "100", 0},
      {"21474836.47", "100", 2147483647},
      {"21474836.48", "100", 2147483648},
      {"99999999", "99999999", kPointsCeiling},
      {"1e999999999999", "1", kPointsCeiling},
      {"1e-999999999999", "1e999", 0},
      {"1e400", "1e-399", 10},
      {std::string(5000, '1'), "1", 0},  // no money has five thousand digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount.substr(0, 40) + " x " + c.ratio);
    EXPECT_EQ(PointsForAmount(c.amount, c.ratio), c.points);
  }
}

TEST(PointsForAmountTest, LongFractionsStayExact) {
  // 0.1 repeated to 3000 places, times 10^3000 / 9 ... kept simple: a long
  // fraction times a short ratio, where only the last digits decide.
  const std::string nines = "0." + std::string(3000, '9');
  EXPECT_EQ(PointsForAmount(nines, "1"), 0);
  EXPECT_EQ(PointsForAmount(nines, "10"), 9);
  EXPECT_EQ(PointsForAmount("1." + std::string(2999, '0') + "1", "3"), 3);
}

TEST(PointsValueTest, ReadsLikeTextToIntButPastThe32BitRange) {
  struct Case {
    std::string text;
    int64_t value;
  };
  const std::vector<Case> cases = {
      {"100", 100},          {"50.5", 50},        {"１２", 12},      {" -5", -5},
      {"abc", 0},            {"", 0},             {"1e3", 1},        {"2147483647", 2147483647},
      {"2147483648", 2147483648}, {"99999999999999999999", kPointsCeiling},
  };
  for (const Case& c : cases) EXPECT_EQ(PointsValue(c.text), c.value) << c.text;
}

TEST(IsPositiveDecimalTest, UsableRatios) {
  for (const char* text : {"100", "0.5", "１０", "1e2"}) EXPECT_TRUE(IsPositiveDecimal(text)) << text;
  for (const char* text : {"", "0", "0.00", "abc", "-1", "比例"}) EXPECT_FALSE(IsPositiveDecimal(text)) << text;
}

// A credit may land exactly on the limit; a balance already at the limit may
// stand for more, so it takes nothing further.
TEST(CreditFitsTest, TheLimitIsOnThePointsCredited) {
  struct Case {
    int32_t balance;
    int64_t credit;
    bool fits;
  };
  const Case cases[] = {
      {0, 100, true},
      {2147483600, 47, true},
      {2147483600, 48, false},
      {0, 2147483647, true},
      {0, 2147483648, false},
      {2147483647, 1, false},
      {2147483647, 0, true},
      {-5, 2147483647, true},
      {100, -50, true},
      {0, kPointsCeiling, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CreditFits(c.balance, c.credit), c.fits) << c.balance << " + " << c.credit;
}

}  // namespace
}  // namespace quorvel
