#include "storage/database.h"

#include "platform/never_destroyed.h"
#include "storage/sqlite_db.h"

namespace quorvel {

// Never destroyed: closing at unload would wait for the plug-in lock under the
// loader lock, and a worker killed at process exit may hold it. EventStop
// closes the connection; one left open is rolled back by SQLite's journal.
SqliteDB& PluginDb() {
  static NeverDestroyed<SqliteDB> db;
  return db.Get();
}

}  // namespace quorvel
