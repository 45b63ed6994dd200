/*
 * Replaces and trims inside GBK byte strings without splitting a two-byte character. The
 * replacement and the typed-text trim step by GbkCharLength, whereas TrimBytes looks at single
 * bytes from both ends.
 */
#include "text/gbk_text.h"

namespace quorvel {

std::string ReplaceAllCharacters(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // compare clamps the length at the end of the text, so a longer `from` simply fails to match
    // there.
    if (text.compare(i, from.size(), from) == 0) {
      out += to;
      i += from.size();
      continue;
    }
    size_t length = GbkCharLength(text, i);
    out.append(text, i, length);
    i += length;
  }
  return out;
}

std::string_view TrimBytes(std::string_view text, std::string_view blanks) {
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

std::string TrimTypedText(std::string_view text) {
  // begin at text.size() means nothing kept yet; an all-blank text leaves it so and gives an empty
  // string.
  size_t begin = text.size(), end = 0;
  for (size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) {
    const size_t length = GbkCharLength(text, i);
    const bool blank = length == 1 ? std::string_view(" \t\r\n").find(text[i]) != std::string_view::npos
                                   : text.substr(i, 2) == "\xA1\xA1";
    if (blank) continue;
    if (begin == text.size()) begin = i;
    end = i + length;
  }
  return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

}  // namespace quorvel
