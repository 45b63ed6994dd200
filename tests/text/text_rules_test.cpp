/*
 * Pins down the text rules on GBK bytes: searching, replacing and cutting text, folding full-width
 * characters, reading numbers out of typed text, and printing numbers, times and points. Most
 * tests run a table of cases through one function, and SCOPED_TRACE names the row that failed. The
 * tests share no state and can run in any order. The rules must agree with one another: the points
 * sums expect the truncation and saturation that the TextToInt cases fix and the printed form that
 * the NumberText cases fix, so a change to either can also show up there.
 */
#include "platform/clock.h"
#include "text/text_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// Literals here are GBK, like the plug-in's: "中文" is D6 D0 CE C4.

TEST(FindTextTest, FindsOnlyAtCharacterBoundaries) {
  // Both start and expected are 1-based byte positions, not character counts, and -1 means not
  // found. In "a中文b" the 中 takes bytes 2 and 3, so 文 is found at 4.
  struct Case {
    std::string text, needle;
    int start, expected;
  };
  const std::vector<Case> cases = {
      {"abc", "b", 1, 2},
      {"abc", "x", 1, -1},
      {"abcabc", "abc", 2, 4},
      {"abc", "b", 0, 2},    // 0 or less counts as 1
      {"abc", "b", -7, 2},
      {"abc", "b", 9, -1},
      {"a中文b", "文", 1, 4},
      {"中文", "\xD0\xCE", 1, -1},   // the bytes across 中|文 are no character
      {"\x81" "AB", "AB", 1, -1},     // "A" is the trail byte of 0x8141
      {"\x81" "ABAB", "AB", 1, 4},    // the next "AB" is a real one
      {"中文", "中文文", 1, -1},
      {"ab\xD6", "\xD6", 1, 3},       // a lone lead byte at the end
      // An empty needle is found at 1 wherever the searched part is not empty.
      {"abc", "", 1, 1},
      {"abc", "", 3, 1},
      {"abc", "", 4, -1},
      {"", "", 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text=" + c.text + " needle=" + c.needle + " start=" + std::to_string(c.start));
    EXPECT_EQ(FindText(c.text, c.needle, c.start), c.expected);
  }
  // Contains has to keep the same character boundaries as FindText; a plain byte search would
  // answer true to the second check.
  EXPECT_TRUE(Contains("现在可以开始聊天了。好", "现在可以开始聊天了。"));
  EXPECT_FALSE(Contains("中文", "\xD0\xCE"));
}

// Pairs are applied in order, each to the text the pair before it left, so the order of the vector
// matters: 【订单名称】 brings in 【使用积分】, which the next pair turns into 10. Within one pair the search
// goes on behind the inserted value, so "abab" with ab → xaby ends after two replacements instead
// of growing for ever.
TEST(ReplacePlaceholdersTest, Cases) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Replacement> pairs;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"every occurrence", "码【邀请码】，再说【邀请码】", {{"【邀请码】", "AB12"}}, "码AB12，再说AB12"},
      {"a later pair sees an earlier value",
       "【邀请码】|【订单名称】|【使用积分】|【剩余积分】",
       {{"【邀请码】", "C1"}, {"【订单名称】", "套餐【使用积分】"}, {"【使用积分】", "10"}, {"【剩余积分】", "90"}},
       "C1|套餐10|10|90"},
      {"a placeholder not given stays", "【订单名称】成功【剩余积分】", {{"【订单名称】", "A"}}, "A成功【剩余积分】"},
      {"ASCII case ignored", "x<![cdata[p]]>y", {{"<![CDATA[", ""}, {"]]>", ""}}, "xpy"},
      {"mixed case", "TeXt text", {{"text", "v"}}, "v v"},
      {"no re-scan of the inserted value", "abab", {{"ab", "xaby"}}, "xabyxaby"},
      {"occurrences do not overlap", "aaa", {{"aa", "b"}}, "ba"},
      {"empty placeholder", "abc", {{"", "x"}}, "abc"},
      {"empty text", "", {{"a", "x"}}, ""},
      {"no pairs", "abc", {}, "abc"},
      {"not across a double-byte character", "中文", {{"\xD0\xCE", "x"}}, "中文"},
      {"trail bytes compare exactly", "\x81" "a", {{"\x81" "A", "x"}}, "\x81" "a"},
      {"a trail byte is no letter", "\x81" "a", {{"a", "x"}}, "\x81" "a"},
      {"after a double-byte character", "中a", {{"A", "x"}}, "中x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReplacePlaceholders(c.text, c.pairs), c.expected);
  }
}

// The right marker counts only behind the left one, so in "a&?appid=wx12&b" the first & is passed
// over. If either marker is missing the result is empty, which a caller cannot tell from two
// markers with nothing between them. Within a marker, #引号 stands for a double quote.
TEST(TextBetweenTest, Cases) {
  struct Case {
    std::string text, left, right, expected;
  };
  const std::vector<Case> cases = {
      {"a?appid=wx12&b", "?appid=", "&", "wx12"},
      {"a?appid=wx12", "?appid=", "&", ""},             // right marker missing
      {"x&a?appid=wx12", "?appid=", "&", ""},           // right marker only before the left
      {"a&?appid=wx12&b", "?appid=", "&", "wx12"},
      {"no marker", "?appid=", "&", ""},
      {"say \"hi\" now", "#引号", "#引号", "hi"},
      {"k=\"v\"", "k=#引号", "#引号", "v"},
      {"<a>中文</a>", "<a>", "</a>", "中文"},
      {"abc]d]", "", "]", "abc"},                       // empty left marker: from the start
      {"abc", "a", "", ""},                             // empty right marker: always empty
      {"abc", "c", "x", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " | " + c.left + " | " + c.right);
    EXPECT_EQ(TextBetween(c.text, c.left, c.right), c.expected);
  }
}

// One pass, with no second look at what was put in: "&amp;amp;" becomes "&" followed by the
// untouched "amp;", which reads "&amp;" and stays. Unlike ReplacePlaceholders, case counts here,
// so "&AMP;" is left alone.
TEST(ReplaceAllTest, LeftToRightWithoutOverlap) {
  EXPECT_EQ(ReplaceAll("a&amp;b&amp;amp;", "&amp;", "&"), "a&b&amp;");
  EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(ReplaceAll("&AMP;", "&amp;", "&"), "&AMP;");
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}

// In the range's end cases the ASCII character is the trail byte less 0x80: A3 A1 gives 0x21, "!",
// and A3 FE gives 0x7E, "~". The ideographic space lies outside that A3 row and needs a rule of
// its own.
TEST(FoldFullWidthTest, Cases) {
  EXPECT_EQ(FoldFullWidth("１２"), "12");
  EXPECT_EQ(FoldFullWidth("ＡＢｃ！－"), "ABc!-");
  EXPECT_EQ(FoldFullWidth("\xA3\xA1\xA3\xFE"), "!~");  // both ends of the range
  EXPECT_EQ(FoldFullWidth("　7"), " 7");
  EXPECT_EQ(FoldFullWidth("中文ab"), "中文ab");
  EXPECT_EQ(FoldFullWidth("a\xA3"), "a\xA3");  // a lone lead byte is kept
}

// Reads leading blanks, one sign and then digits, stopping at the first other character; with no
// digit directly after the sign the result is 0, as for "- 5". Leading zeros must not count
// towards overflow, so a limit on the number of digits would break the row that gives 12.
TEST(TextToIntTest, Cases) {
  struct Case {
    std::string text;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {"12.5", 12},
      {"１２", 12},
      {"abc", 0},
      {"", 0},
      {"-5", -5},
      {"－５", -5},
      {"+8", 8},
      {" 7", 7},
      {"\t\r\n 9x", 9},
      {"　7", 7},                  // ideographic space
      {"- 5", 0},
      {"000000000000000000012", 12},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      // Beyond the range the value saturates rather than wrapping around.
      {"2147483648", INT32_MAX},
      {"4294967296", INT32_MAX},
      {"99999999999", INT32_MAX},
      {"-2147483649", INT32_MIN},
      {"-99999999999", INT32_MIN},
      {"123456789012345678901234567890", INT32_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToInt(c.text), c.expected);
  }
}

// What the operator may type as a change of points: a whole number and
// nothing else, where TextToInt would read a number out of any text.
TEST(WholeNumberTextTest, Cases) {
  // The value is 64 bits wide so that a number beyond int32 arrives as typed, 2147483648 for one,
  // and the caller can refuse it instead of getting a saturated figure that looks valid.
  struct Case {
    std::string text;
    bool whole;
    int64_t value;
  };
  const std::vector<Case> cases = {
      {"+100", true, 100},
      {"-50", true, -50},
      {"100", true, 100},
      {"０", true, 0},
      {"－５０", true, -50},
      {"＋１２", true, 12},
      {" 7 ", true, 7},
      {"　-3　", true, -3},  // ideographic spaces
      {"007", true, 7},
      {"2147483648", true, 2147483648},
      {"-99999999999999999999", true, -1000000000000},  // saturates, still out of any range
      {"", false, 0},
      {"   ", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"1.5", false, 0},
      {"1e3", false, 0},
      {"10分", false, 0},
      {"1 000", false, 0},
      {"+-5", false, 0},
      {"- 5", false, 0},
      {"abc", false, 0},
      {"0x10", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int64_t value = 0;
    EXPECT_EQ(WholeNumberText(c.text, value), c.whole);
    // In rows that are not whole numbers the 0 is only a filler: nothing is promised about value
    // when the function returns false.
    if (c.whole) {
      EXPECT_EQ(value, c.value);
    }
  }
}

// The result is a double holding a float's value, so "0.29" gives 0.28999999165534973 and not
// 0.29. An exponent without digits is dropped, leaving 1 for "1e+". The words inf and nan and hex
// notation, which strtod would accept, read as 0 here.
TEST(TextToRealTest, RoundsToSinglePrecision) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string text;
    double expected;
  };
  const std::vector<Case> cases = {
      {"0.29", 0.28999999165534973},
      {"1.15", static_cast<double>(1.15f)},
      {"10", 10.0},
      {"-2.5", -2.5},
      {"１.５", 1.5},
      {" 3.5abc", 3.5},
      {"1e3", 1000.0},
      {"2E-1", static_cast<double>(0.2f)},
      {"1e", 1.0},
      {"1e+", 1.0},
      {".5", 0.5},
      {"5.", 5.0},
      {".", 0.0},
      {"", 0.0},
      {"abc", 0.0},
      {"inf", 0.0},
      {"nan", 0.0},
      {"0x10", 0.0},
      {"1e39", inf},     // beyond single precision
      {"1e999", inf},
      {"1e-999", 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Exact comparison is right here: a float converts to double without loss, so the expected
    // values have no rounding error to allow for.
    EXPECT_EQ(TextToReal(c.text), c.expected);
  }
}

// Converting a double outside the int range is undefined in C++, so the limits have to be applied
// before the cast.
TEST(RealToIntTest, TruncatesTowardZeroAndSaturates) {
  EXPECT_EQ(RealToInt(2.9), 2);
  EXPECT_EQ(RealToInt(-2.9), -2);
  EXPECT_EQ(RealToInt(2147483647.5), INT32_MAX);
  EXPECT_EQ(RealToInt(1e10), INT32_MAX);
  EXPECT_EQ(RealToInt(-2147483648.9), INT32_MIN);
  EXPECT_EQ(RealToInt(-1e10), INT32_MIN);
  EXPECT_EQ(RealToInt(std::numeric_limits<double>::infinity()), INT32_MAX);
  // NaN compares false with both limits, so range checks alone would let it through to the cast.
  EXPECT_EQ(RealToInt(std::nan("")), 0);
}

// Whole values print plainly up to 13 digits, and 1e13 is the first here to switch to an exponent.
TEST(NumberTextTest, Cases) {
  struct Case {
    double value;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {150, "150"},       {-20, "-20"},          {0, "0"},
      {12.5, "12.5"},     {0.1, "0.1"},          {9999999999999.0, "9999999999999"},
      {1e13, "1e+13"},    {4294967294.0, "4294967294"},
      {-1e13, "-1e+13"},  {1e100, "1e+100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(NumberText(c.value), c.expected);
  }
  EXPECT_EQ(IntText(-5), "-5");
  // INT32_MIN has no positive counterpart in 32 bits, so printing a minus sign and then the
  // negated value would overflow.
  EXPECT_EQ(IntText(INT32_MIN), "-2147483648");
}

// Fields are printed without padding, and midnight leaves the date alone: 0, 0, 0 drops hour,
// minute and second together.
TEST(TimeTextTest, TrailingZeroFieldsAreLeftOut) {
  EXPECT_EQ(TimeText({2024, 3, 5, 14, 7, 9}), "2024年3月5日14时7分9秒");
  EXPECT_EQ(TimeText({2024, 3, 5, 14, 7, 0}), "2024年3月5日14时7分");
  EXPECT_EQ(TimeText({2024, 3, 5, 14, 0, 0}), "2024年3月5日14时");
  EXPECT_EQ(TimeText({2024, 3, 5, 0, 0, 0}), "2024年3月5日");
  // Only trailing zeros go: a zero in the middle is printed.
  EXPECT_EQ(TimeText({2024, 12, 31, 0, 0, 1}), "2024年12月31日0时0分1秒");
}

// Each side is cut to a whole number before the sum, not after it: 100 less 12.5 is 100 - 12 = 88,
// where cutting the difference 87.5 would give 87. Text without a number counts as 0.
TEST(AddPointsTest, Cases) {
  struct Case {
    std::string a, b;
    bool subtract;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"30", "100", false, "130"},
      {"100", "12.5", true, "88"},  // a price of 12.5 charges 12
      {"10", "10", true, "0"},
      {"abc", "5", false, "5"},
      {"30", "50.5", false, "80"},
      {"１０", "5", true, "5"},
      {"2147483647", "2147483647", false, "4294967294"},  // no overflow in double
      {"-2147483648", "2147483647", true, "-4294967295"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + (c.subtract ? " - " : " + ") + c.b);
    EXPECT_EQ(c.subtract ? SubtractPoints(c.a, c.b) : AddPoints(c.a, c.b), c.expected);
  }
}

// A balance may be stored as text beyond int32, but it saturates when read back. Adding 1 to
// "2147483747" therefore starts from 2147483647 and gives "2147483648".
TEST(AddPointsTest, AnOversizedBalanceNeverTurnsNegative) {
  const std::string balance = AddPoints("2147483647", "100");
  EXPECT_EQ(balance, "2147483747");
  EXPECT_EQ(TextToInt(balance), INT32_MAX);
  EXPECT_EQ(AddPoints(balance, "1"), "2147483648");
}

}  // namespace
}  // namespace quorvel
