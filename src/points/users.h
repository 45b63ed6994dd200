#pragma once
// The users as the operator lists them: the statements the users page reads
// yhxx by. Balances are written by the points book alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "storage/db_error.h"
#include "storage/list_query.h"

namespace quorvel {

// wxid, name, jf, zt in table order.
ListQuery UsersList();
// The same columns, of the first `limit` users whose wxid or nickname holds
// `part` (storage/like_pattern.h says how it matches).
ListQuery UsersSearch(const std::string& part, size_t limit);

// A user's row as chat shows it.
struct UserRow {
  std::string wxid, nickname, points, status, code;  // wxid, name, jf, zt, yqm
};

// Up to `limit` users whose wxid, nickname or last invitation code holds
// `part` (as UsersSearch matches), a wxid equal to `part` first, then in
// table order. Call with PluginLock() held.
DbResult FindUsers(const std::string& part, size_t limit, std::vector<UserRow>& users);

// How many users had their first ledger row on the day of `date` (the
// opening rows of an old file's upgrade are no new users). Takes PluginLock().
DbResult CountNewUsers(const LocalDateTime& date, int64_t& count);

}  // namespace quorvel
