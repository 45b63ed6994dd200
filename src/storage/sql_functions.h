#pragma once
// The SQL functions every connection of the plug-in has, registered as it
// opens (on the raw handle: the connection's class is not needed here).
//
//   time_text_seconds(t)  a time as TimeText writes it (the orders' 时间, the
//                         ledger's sj) as LocalSeconds, or NULL for a text that
//                         is no such time: the times compared as numbers,
//                         which their texts cannot be.

struct sqlite3;

namespace quorvel {

// False when SQLite could not take them (out of memory).
bool RegisterSqlFunctions(sqlite3* db);

}  // namespace quorvel
