#include "storage/database_restore.h"

#include <sqlite3.h>

#include <mutex>

#include "platform/plugin_lock.h"
#include "storage/sqlite_access.h"
#include "storage/sqlite_db.h"

namespace quorvel {
namespace {

// The failure `rc` of a call on the backup, in the words of the connection it
// is recorded on when it is that one's own, else in SQLite's words for the code.
DbError BackupFailure(sqlite3* handle, int rc) {
  if (handle && (sqlite3_errcode(handle) & 0xff) == (rc & 0xff)) return FailureOf(handle);
  const DbError failure = MakeDbError(rc, SqliteWords(sqlite3_errstr(rc)));
  return failure.Failed() ? failure : UnexplainedError();
}

// A damaged file would be copied page by page as it is: SQLite's own check
// reads every page first. Done when it finds nothing wrong.
DbResult CheckReadable(sqlite3* source) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(source, "PRAGMA quick_check(1)", -1, &stmt, nullptr) != SQLITE_OK) return FailureOf(source);
  const int rc = sqlite3_step(stmt);
  DbError failure;
  if (rc != SQLITE_ROW) {
    failure = FailureOf(source);
  } else {
    const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const std::string words = verdict ? verdict : "";
    if (words != "ok") failure = MakeDbError(SQLITE_CORRUPT, SqliteWords(words.c_str()));
  }
  sqlite3_finalize(stmt);
  return failure;
}

}  // namespace

DbResult ReplaceDatabase(SqliteDB& db, const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  if (!db.IsOpen()) return NotOpenError();
  std::string utf8;
  if (!ToUtf8(path, utf8)) return UnexplainedError();
  sqlite3* source = nullptr;
  const int opened = sqlite3_open_v2(utf8.c_str(), &source, SQLITE_OPEN_READONLY, nullptr);
  DbResult done;
  if (opened != SQLITE_OK) {
    done = source ? FailureOf(source) : MakeDbError(opened, "");
  } else {
    done = CheckReadable(source);
  }
  if (done) {
    sqlite3* dest = db.Handle();
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
    if (!backup) {
      done = FailureOf(dest);
    } else {
      // All pages in one step: one transaction of the destination, committed
      // whole or rolled back whole.
      const int rc = sqlite3_backup_step(backup, -1);
      const int finished = sqlite3_backup_finish(backup);
      if (rc != SQLITE_DONE) {
        done = BackupFailure(dest, rc);
      } else if (finished != SQLITE_OK) {
        done = BackupFailure(dest, finished);
      }
    }
  }
  sqlite3_close(source);
  return done;
}

}  // namespace quorvel
