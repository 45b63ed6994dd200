#pragma once
// The SQL functions every connection of the plug-in has.
//
//   time_text_seconds(t)  a time as TimeText writes it (the orders' 时间, the
//                         ledger's sj) as LocalSeconds, or NULL for a text that
//                         is no such time: the times compared as numbers,
//                         which their texts cannot be.
#include <cstdint>
#include <string_view>

#include "storage/db_error.h"

struct sqlite3;

namespace quorvel {

class SqliteDB;

// False when SQLite could not take them (out of memory).
bool RegisterSqlFunctions(sqlite3* db);

// An integer worked out from a text as the file holds it (UTF-8).
using Utf8ToInteger = int64_t (*)(std::string_view utf8);

// Makes name(x) callable in SQL on the connection open on `db` until it
// closes: `function` of x's text, NULL read as "". Deterministic, so SQLite
// may use it in an index or call it once for equal arguments. The failure
// without a connection or when SQLite could not take it.
DbResult RegisterIntegerFunction(SqliteDB& db, const char* name, Utf8ToInteger function);

}  // namespace quorvel
