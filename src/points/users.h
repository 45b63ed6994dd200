#pragma once
// The users as the operator lists them: the statements the users page reads
// yhxx by. Balances are written by the points book alone.
#include <cstddef>
#include <string>

#include "storage/list_query.h"

namespace quorvel {

// wxid, name, jf, zt in table order.
ListQuery UsersList();
// The same columns, of the first `limit` users whose wxid or nickname holds
// `part` (storage/like_pattern.h says how it matches).
ListQuery UsersSearch(const std::string& part, size_t limit);

}  // namespace quorvel
