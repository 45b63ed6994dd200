// The LIKE pattern of an operator's part: the characters LIKE would read as
// wildcards are escaped, a double-byte character never split.
#include "storage/like_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

TEST(LikePatternTest, WildcardsAndTheEscapeAreMatchedAsThemselves) {
  struct Case {
    std::string part;
    std::string pattern;
  } cases[] = {
      {"", "%%"},
      {"wxid", "%wxid%"},
      {"50%_off", "%50\\%\\_off%"},
      {"a\\b", "%a\\\\b%"},
      {"订单", "%订单%"},
      // A trail byte 0x5C belongs to its character: no escape goes before it.
      {"\x81\x5C" "x", "%\x81\x5C" "x%"},
      // A lead byte at the end is left as it is, and a following "%" escaped.
      {"\x81", "%\x81%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    EXPECT_EQ(ContainsPattern(c.part), c.pattern);
  }
}

}  // namespace
}  // namespace quorvel
