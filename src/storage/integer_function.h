#pragma once
// SQL functions a table's owner adds to the connection: an integer worked out
// from a text, so a statement can compare or index what only the owner knows
// how to read.
#include <cstdint>
#include <string_view>

#include "storage/db_error.h"

namespace quorvel {

class SqliteDB;

// An integer worked out from a text as the file holds it (UTF-8).
using Utf8ToInteger = int64_t (*)(std::string_view utf8);

// Makes name(x) callable in SQL on the connection open on `db` until it
// closes: `function` of x's text, NULL read as "". Deterministic, so SQLite
// may use it in an index or call it once for equal arguments. The failure
// without a connection or when SQLite could not take it.
DbResult RegisterIntegerFunction(SqliteDB& db, const char* name, Utf8ToInteger function);

}  // namespace quorvel
