#pragma once
// A balance or a change as stored in yhxx and jfmx (UTF-8), read the way the
// chat side reads it: TextToInt on its GBK text. Whole-table passes (the books
// check, the shop's figures) use it so that every count agrees with chat.
#include <cstdint>
#include <string_view>

#include "storage/db_error.h"

namespace quorvel {

class SqliteDB;

// Leading space and sign, then digits up to the first other character,
// clamped to the 32-bit range; full-width forms count as their ASCII ones.
int64_t StoredPoints(std::string_view utf8);

// Makes "stored_points(x)" callable in SQL on this connection.
DbResult RegisterStoredPoints(SqliteDB& db);

}  // namespace quorvel
