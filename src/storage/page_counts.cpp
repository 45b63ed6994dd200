/*
 * Reads a connection's page cache misses and writes, resetting both counters, so the next call
 * counts from here; without a handle the defaults are returned.
 */
#include "storage/page_counts.h"

#include <sqlite3.h>

#include "storage/sqlite_db.h"

namespace quorvel {

PageCounts TakePageCounts(SqliteDB& db) {
  PageCounts counts;
  sqlite3* handle = db.Handle();
  if (!handle) return counts;
  int current = 0, highest = 0;
  if (sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 1) == SQLITE_OK) counts.read = current;
  if (sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_WRITE, &current, &highest, 1) == SQLITE_OK)
    counts.written = current;
  return counts;
}

}  // namespace quorvel
