#include "text/gbk_text.h"

namespace quorvel {

std::string ReplaceAllCharacters(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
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

}  // namespace quorvel
