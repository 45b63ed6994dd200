#include "window/pages/list_search.h"

#include "text/gbk_text.h"
#include "window/pages/table_rows.h"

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

DbResult FindListRows(const std::string& select, const std::string& part, int columns, ListRows& rows, bool& more) {
  // One row past the limit tells that there are more, and the scan stops there.
  ListRows found;
  const SqlParams params = {ContainsPattern(part), static_cast<int64_t>(kMaxFoundRows + 1)};
  const DbResult read = QueryListRows(select + " LIMIT ?2", params, columns, found);
  if (!read) return read;
  more = found.size() > kMaxFoundRows;
  if (more) found.resize(kMaxFoundRows);
  rows = std::move(found);
  return {};
}

std::string TooManyFound(const std::string& what) {
  const std::string most = std::to_string(kMaxFoundRows);
  return "找到的" + what + "超过" + most + "个，只列出了前" + most + "个，请输入更长的一部分缩小范围。";
}

}  // namespace quorvel
