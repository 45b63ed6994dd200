#pragma once
// Finding rows of a list by a part of their texts: the list's owner runs the
// search (shop/users.h, shop/orders.h); the window keeps to how many rows a
// search lists and tells the operator when more matched.
#include <cstddef>
#include <string>

#include "storage/list_query.h"
#include "storage/db_error.h"
#include "window/controls/controls.h"

namespace quorvel {

// A search lists at most this many rows: it is for finding a few, and a part
// that a great many rows hold would take as long to list as the whole table.
inline constexpr size_t kMaxFoundRows = 1000;

// An owner's search: the first `limit` rows holding `part`, in list order.
using ListSearch = ListQuery (*)(const std::string& part, size_t limit);

// Runs `search` for `part` for list rows as QueryListRows does, keeping the
// first kMaxFoundRows; `more` tells whether rows were left out. The failure
// when the search could not run (`rows` then untouched).
DbResult FindListRows(ListSearch search, const std::string& part, ListRows& rows, bool& more);

// The operator's notice that only the first kMaxFoundRows `what` (用户, 订单)
// are listed.
std::string TooManyFound(const std::string& what);

}  // namespace quorvel
