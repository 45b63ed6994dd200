#pragma once
// A database replaced by the one in another file: what restoring a backup
// comes to (SQLite's backup, in the other direction).
#include <string>

#include "storage/db_error.h"

namespace quorvel {

class SqliteDB;

// Replaces the database open on `db` with the one in the file at `path`
// (GBK), which is opened for reading only and checked first: a damaged file
// is refused as one. Every page is replaced in one transaction of `db`, so a
// replacement that fails (the file unreadable, another program holding the
// database, a full disk) leaves `db`'s database as it was. Takes PluginLock()
// for the whole of it: nothing else reads or writes `db` meanwhile.
DbResult ReplaceDatabase(SqliteDB& db, const std::string& path);

}  // namespace quorvel
