/*
 * Wraps the operator's text in % on both sides, escaping LIKE's special characters on the way: 50%
 * becomes %50\%%.
 */
#include "storage/like_pattern.h"

#include "text/gbk_text.h"

namespace quorvel {

std::string ContainsPattern(const std::string& part) {
  std::string pattern = "%";
  for (size_t i = 0; i < part.size(); i += GbkCharLength(part, i)) {
    const size_t length = GbkCharLength(part, i);
    if (length == 1 && (part[i] == '%' || part[i] == '_' || part[i] == kLikeEscape)) pattern += kLikeEscape;
    pattern.append(part, i, length);
  }
  return pattern + "%";
}

}  // namespace quorvel
