/*
 * Joins field texts into one line and splits such a line again; the join escapes nothing, so a
 * value must not itself contain the separator.
 */
#include "window/pages/product_config_line.h"

#include "text/gbk_text.h"

namespace quorvel {
namespace {
const char kSeparator[] = "----";
constexpr size_t kSeparatorSize = 4;
}  // namespace

std::vector<std::string> SplitProductConfigLine(const std::string& text) {
  std::vector<std::string> fields;
  if (text.empty()) return fields;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    // The leftmost match wins: "a-----b" gives "a" and "-b".
    if (text.compare(i, kSeparatorSize, kSeparator) == 0) {
      fields.push_back(text.substr(start, i - start));
      i += kSeparatorSize;
      start = i;
    } else {
      // A trail byte that looks like '-' is never part of a separator.
      i += GbkCharLength(text, i);
    }
  }
  // "a----b" leaves `start` at 5 and adds "b"; "a----" leaves it at the end and adds nothing.
  if (start < text.size()) fields.push_back(text.substr(start));
  return fields;
}

std::string JoinProductConfigLine(const std::vector<std::string>& values) {
  std::string line;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) line += kSeparator;
    line += values[i];
  }
  return line;
}

}  // namespace quorvel
