// The one character walk over GBK texts, and every walk in the plug-in that
// must agree with it: code page 936 makes 0x80 (the euro sign) and 0xFF
// characters of their own and 0x81..0xFE lead bytes.
#include "text/gbk_text.h"

#include <gtest/gtest.h>

#include "text/text_rules.h"
#include "platform/code_page.h"
#include "settings/profile_file.h"
#include "settings/settings.h"
#include "window/pages/product_config_line.h"

namespace quorvel {
namespace {

TEST(GbkTextTest, CharacterLengthAtEachByte) {
  struct Case {
    std::string text;
    size_t pos, length;
  } cases[] = {
      {"a", 0, 1},        {"\x7F" "a", 0, 1},  {"\x80" "a", 0, 1},  {"\x81" "a", 0, 2},
      {"\xFE" "a", 0, 2}, {"\xFF" "a", 0, 1},  {"\x81", 0, 1},      {"甲", 0, 2},
      {"a甲", 1, 2},      {"甲\x80", 2, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(GbkCharLength(c.text, c.pos), c.length) << c.text << " @" << c.pos;
}

TEST(GbkTextTest, ReplaceAllMatchesOnlyAtCharacterBoundaries) {
  struct Case {
    std::string text, from, to, result;
  } cases[] = {
      {"aXbX", "X", "-", "a-b-"},
      {"aaa", "aa", "b", "ba"},
      {"abc", "", "x", "abc"},
      // 甲乙 is BC D7 D2 D2: D7 D2 straddles the two characters, D2 D2 is 乙.
      {"甲乙", "\xD7\xD2", "x", "甲乙"},
      {"甲乙", "\xD2\xD2", "x", "甲x"},
      {"\x80[", "[", "(", "\x80("},
      {"\x81[", "[", "(", "\x81["},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceAllCharacters(c.text, c.from, c.to), c.result) << c.text;
}

TEST(GbkTextTest, FoldAndTrim) {
  EXPECT_EQ(FoldAsciiCase('A'), 'a');
  EXPECT_EQ(FoldAsciiCase('z'), 'z');
  EXPECT_EQ(FoldAsciiCase('['), '[');
  EXPECT_EQ(FoldAsciiCase('\xC1'), '\xC1');
  EXPECT_EQ(TrimBytes(" \t a b \r", " \t\r"), "a b");
  EXPECT_EQ(TrimBytes("   ", " "), "");
  EXPECT_EQ(TrimBytes("", " "), "");
  // What an operator typed: the ideographic space is a blank too, but the
  // same two bytes as the tail of one character and the head of the next
  // ("\xB0\xA1" "\xA1\xA1" is 啊 then a blank) are not cut apart.
  EXPECT_EQ(TrimTypedText("　 原因 a　\r\n"), "原因 a");
  EXPECT_EQ(TrimTypedText("\xB0\xA1\xA1\xA1"), "\xB0\xA1");
  EXPECT_EQ(TrimTypedText("\xA1\xA1\xB0\xA1"), "\xB0\xA1");
  EXPECT_EQ(TrimTypedText("\xC4\xA1\xA1"), "\xC4\xA1\xA1");  // a lead byte A1 left by itself at the end
  EXPECT_EQ(TrimTypedText(" 　 "), "");
}

// Each walk of the plug-in, given a text where a euro sign stands right before
// what it looks for. Taking 0x80 for a lead byte swallows the next byte and
// the search misses.
TEST(GbkTextTest, EveryWalkTakesTheEuroSignAsOneCharacter) {
  const std::string euro = "\x80";
  EXPECT_EQ(FindText("甲" + euro + "a", "a"), 4);
  EXPECT_EQ(ReplacePlaceholders(euro + "[X]", {{"[x]", "1"}}), euro + "1");
  EXPECT_EQ(SplitProductConfigLine("甲" + euro + "----2"), (std::vector<std::string>{"甲" + euro, "2"}));
  EXPECT_EQ(DecodeLineBreaksForChat(euro + "【换行】"), euro + "\r");
  EXPECT_EQ(ReadProfileStringFromText("[s]\r\n" + euro + "=1\r\nk=2\r\n", "s", euro), "1");
  EXPECT_EQ(GbkToUtf8Lossy("\xFF" + euro + "a"), "\xEF\xBF\xBD" "\xE2\x82\xAC" "a");
}

}  // namespace
}  // namespace quorvel
