// GBK (code page 936) <-> UTF-8 at the storage boundary. The Linux build goes
// through iconv, the Windows build through code page 936 itself; every case
// here is what code page 936 gives, so both builds store the same text.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/code_page.h"

namespace quorvel {
namespace {

struct Pair {
  const char* name;
  std::string gbk;
  std::string utf8;
};

// Texts that convert both ways, byte for byte.
const Pair kPairs[] = {
    {"empty", "", ""},
    {"ascii with control bytes", std::string("a\0b\t\r\n\x7F", 7), std::string("a\0b\t\r\n\x7F", 7)},
    {"common hanzi", "\xB2\xE9\xD1\xAF", "\xE6\x9F\xA5\xE8\xAF\xA2"},                   // 查询
    {"first GBK pair", "\x81\x40", "\xE4\xB8\x82"},                                    // U+4E02
    {"0x80 is the euro sign", "\x80", "\xE2\x82\xAC"},                                 // U+20AC
    {"euro between letters", "a\x80z", "a\xE2\x82\xACz"},
    {"middle dot", "\xA1\xA4", "\xC2\xB7"},                                            // U+00B7
    {"em dash", "\xA1\xAA", "\xE2\x80\x94"},                                           // U+2014
    {"fullwidth yen", "\xA3\xA4", "\xEF\xBF\xA5"},                                     // U+FFE5
    {"user area 1 first", "\xAA\xA1", "\xEE\x80\x80"},                                 // U+E000
    {"user area 1 last", "\xAF\xFE", "\xEE\x88\xB3"},                                  // U+E233
    {"user area 2 first", "\xF8\xA1", "\xEE\x88\xB4"},                                 // U+E234
    {"user area 2 last", "\xFE\xFE", "\xEE\x93\x85"},                                  // U+E4C5
    {"user area 3 first", "\xA1\x40", "\xEE\x93\x86"},                                 // U+E4C6
    {"user area 3 before 0x7F", "\xA1\x7E", "\xEE\x94\x84"},                           // U+E504
    {"user area 3 after 0x7F", "\xA1\x80", "\xEE\x94\x85"},                            // U+E505
    {"user area 3 second row", "\xA2\x40", "\xEE\x94\xA6"},                            // U+E526
    {"user area 3 last", "\xA7\xA0", "\xEE\x9D\xA5"},                                  // U+E765
    {"user area amid text", "\xB2\xE9\xAA\xA1x\xFE\xFE", "\xE6\x9F\xA5\xEE\x80\x80x\xEE\x93\x85"},
};

TEST(CodePage, ConvertsBothWaysByteForByte) {
  for (const Pair& c : kPairs) {
    SCOPED_TRACE(c.name);
    std::string utf8 = "stale", gbk = "stale";
    EXPECT_TRUE(GbkToUtf8(c.gbk, utf8));
    EXPECT_EQ(utf8, c.utf8);
    EXPECT_TRUE(Utf8ToGbk(c.utf8, gbk));
    EXPECT_EQ(gbk, c.gbk);
  }
}

// Every user-defined character maps to the next Private Use character, with
// no gap and no overlap, and back again: 1894 in all, U+E000..U+E765.
TEST(CodePage, UserDefinedAreasFillTheirPrivateUseRangeInOrder) {
  struct Area {
    unsigned lead0, lead1, trail0, trail1;
  };
  const Area areas[] = {{0xAA, 0xAF, 0xA1, 0xFE}, {0xF8, 0xFE, 0xA1, 0xFE}, {0xA1, 0xA7, 0x40, 0xA0}};
  char32_t expected = 0xE000;
  for (const Area& a : areas) {
    for (unsigned lead = a.lead0; lead <= a.lead1; ++lead) {
      for (unsigned trail = a.trail0; trail <= a.trail1; ++trail) {
        if (trail == 0x7F) continue;
        std::string gbk{static_cast<char>(lead), static_cast<char>(trail)};
        std::string utf8{static_cast<char>(0xE0 | (expected >> 12)), static_cast<char>(0x80 | ((expected >> 6) & 0x3F)),
                         static_cast<char>(0x80 | (expected & 0x3F))};
        std::string got, back;
        ASSERT_TRUE(GbkToUtf8(gbk, got)) << std::hex << lead << trail;
        ASSERT_EQ(got, utf8) << std::hex << lead << trail;
        ASSERT_TRUE(Utf8ToGbk(utf8, back)) << std::hex << static_cast<unsigned>(expected);
        ASSERT_EQ(back, gbk);
        ++expected;
      }
    }
  }
  EXPECT_EQ(expected, static_cast<char32_t>(0xE766));
  std::string out;
  EXPECT_FALSE(Utf8ToGbk("\xEE\x9D\xA6", out));  // U+E766: past the user areas
  EXPECT_FALSE(Utf8ToGbk("\xEE\x80\x80\xEE\x9D\xA6", out));
}

// Every two-byte character converts to one Unicode character of its own and
// back to the same bytes: code page 936's 21791 characters and the 1894
// user-defined ones; no other pair converts.
TEST(CodePage, EveryPairRoundTripsAndNoTwoShareACharacter) {
  std::set<std::string> seen;
  int converted = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      std::string gbk{static_cast<char>(lead), static_cast<char>(trail)}, utf8, back;
      if (!GbkToUtf8(gbk, utf8)) continue;
      ++converted;
      ASSERT_TRUE(seen.insert(utf8).second) << std::hex << lead << trail;
      ASSERT_TRUE(Utf8ToGbk(utf8, back)) << std::hex << lead << trail;
      ASSERT_EQ(back, gbk);
    }
  }
  EXPECT_EQ(converted, 21791 + 1894);
}

struct Invalid {
  const char* name;
  std::string text;
};

// GBK a conversion must refuse whole: it leaves nothing behind.
const Invalid kInvalidGbk[] = {
    {"lone lead byte at the end", "ab\x81"},
    {"lead byte only", "\xB2"},
    {"text cut inside its last character", "\xB2\xE9\xD1"},
    {"trail byte below 0x40", "\x81\x20"},
    {"trail byte 0x7F", "\x81\x7F"},
    {"trail byte 0xFF", "\x81\xFF"},
    {"0xFF alone", "\xFF"},
    {"user area 3 trail 0xA1 is not in it", "\xA1\x7F"},
    {"bad byte after good text", "\xB2\xE9\xD1\xAF\xFF"},
};

// UTF-8 a conversion must refuse whole.
const Invalid kInvalidUtf8[] = {
    {"cut-off two-byte sequence", "a\xC2"},
    {"cut-off three-byte sequence", "\xE6\x9F"},
    {"lone continuation byte", "\x80"},
    {"overlong slash", "\xC0\xAF"},
    {"surrogate half", "\xED\xA0\x80"},
    {"four-byte emoji", "a\xF0\x9F\x98\x80"},
    {"not in GBK (hangul)", "\xEA\xB0\x80"},
    {"cut-off private use character", "\xEE\x80"},
    {"bad byte after good text", "\xE6\x9F\xA5\xFF"},
};

TEST(CodePage, RefusesInvalidAndCutOffTextWhole) {
  for (const Invalid& c : kInvalidGbk) {
    SCOPED_TRACE(c.name);
    std::string out = "stale";
    EXPECT_FALSE(GbkToUtf8(c.text, out));
    EXPECT_EQ(out, "");
  }
  for (const Invalid& c : kInvalidUtf8) {
    SCOPED_TRACE(c.name);
    std::string out = "stale";
    EXPECT_FALSE(Utf8ToGbk(c.text, out));
    EXPECT_EQ(out, "");
  }
}

// The lenient forms replace only the bad bytes and keep every good character
// around them.
TEST(CodePage, LenientFormsReplaceOnlyTheBadBytes) {
  const struct {
    const char* name;
    std::string in, out;
  } toUtf8[] = {
      {"valid text unchanged", "\xB2\xE9\x80", "\xE6\x9F\xA5\xE2\x82\xAC"},
      {"bad trail keeps the byte after", "\x81\x20x", "\xEF\xBF\xBD x"},
      {"euro before a bad byte", "\x80\xFF", "\xE2\x82\xAC\xEF\xBF\xBD"},
      {"cut-off lead at the end", "a\xB2", "a\xEF\xBF\xBD"},
      {"user area kept", "\xAA\xA1\xFF", "\xEE\x80\x80\xEF\xBF\xBD"},
  }, toGbk[] = {
      {"valid text unchanged", "\xE6\x9F\xA5\xE2\x82\xAC", "\xB2\xE9\x80"},
      {"emoji is one mark", "a\xF0\x9F\x98\x80z", "a?z"},
      {"cut-off sequence keeps what follows", "\xE6\x9Fxy", "?xy"},
      {"cut-off lead keeps what follows", "\xE6xyz", "?xyz"},
      {"lone continuation bytes", "\x80\x80z", "??z"},
      {"hangul then hanzi", "\xEA\xB0\x80\xE6\x9F\xA5", "?\xB2\xE9"},
  };
  for (const auto& c : toUtf8) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GbkToUtf8Lossy(c.in), c.out);
  }
  for (const auto& c : toGbk) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToGbkLossy(c.in), c.out);
  }
}

// A 1 MiB text converts whole both ways, a character cut at the very end
// still fails, and the lenient form marks only that last byte.
TEST(CodePage, ConvertsOneMebibyteTextsBothWays) {
  const std::string unit = "\xB2\xE9\xD1\xAF" "a\x80\xAA\xA1";  // 查询 a € U+E000: 8 bytes
  const std::string unitUtf8 = "\xE6\x9F\xA5\xE8\xAF\xA2" "a\xE2\x82\xAC\xEE\x80\x80";
  std::string gbk, utf8;
  for (size_t i = 0; i < (1u << 20) / unit.size(); ++i) {
    gbk += unit;
    utf8 += unitUtf8;
  }
  ASSERT_EQ(gbk.size(), 1u << 20);
  std::string out;
  ASSERT_TRUE(GbkToUtf8(gbk, out));
  EXPECT_TRUE(out == utf8);
  ASSERT_TRUE(Utf8ToGbk(utf8, out));
  EXPECT_TRUE(out == gbk);

  std::string cut = gbk + "\xB2";
  EXPECT_FALSE(GbkToUtf8(cut, out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(GbkToUtf8Lossy(cut) == utf8 + "\xEF\xBF\xBD");
  EXPECT_TRUE(Utf8ToGbkLossy(utf8 + "\xE6") == gbk + "?");
}

}  // namespace
}  // namespace quorvel
