#include "window/pages/list_search.h"

#include "window/pages/table_rows.h"

namespace quorvel {

DbResult FindListRows(ListSearch search, const std::string& part, ListRows& rows, bool& more) {
  // One row past the limit tells that there are more, and the scan stops there.
  const ListQuery q = search(part, kMaxFoundRows + 1);
  ListRows found;
  const DbResult read = QueryListRows(q.select, q.params, q.columns, found);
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
