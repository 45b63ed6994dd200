#pragma once
// Copies of tovu.db in the folder "备份" beside it, one a day, named
// tovu-YYYYMMDD.db; the newest ones are kept. A copy is taken while chat goes
// on: SQLite's online backup, a few dozen pages at a time.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "storage/db_error.h"

namespace quorvel {

class SqliteDB;

inline constexpr char kBackupFolderName[] = "备份";
inline constexpr size_t kBackupsKept = 14;

// The folder of the copies for a configuration directory (which ends in a
// separator), with a separator at its end.
std::string BackupFolder(const std::string& configDir);
// "tovu-20240305.db" for that day.
std::string BackupFileName(const LocalDateTime& date);

struct [[nodiscard]] BackupResult {
  bool written = false;
  std::string path;  // the copy's full path (GBK), when written
  // Why there is no copy, when not written: the database's failure (SQLite's,
  // on either connection, or no database open), or else a cause of another
  // kind in its words (GBK): no configuration directory, a folder or file
  // that could not be made, no room, the copy given up or cancelled.
  DbError failure;
  std::string reason;
  bool stopped = false;  // not written because the plug-in is being stopped
};

// Why there is no copy, as the log and the operator are told it: the
// database's failure in SQLite's words, or the other cause. "" when written.
std::string BackupFailureText(const BackupResult& result);

// Copies the database open on `db` to BackupFolder(configDir) +
// BackupFileName(date), replacing a copy of the same day, then keeps the
// newest kBackupsKept copies. Each step holds PluginLock() for a few dozen
// pages only, so a chat message never waits long behind it; what the
// connection writes in between goes into the copy too. The copy is written
// under a temporary name and renamed when complete: a failed or stopped
// backup leaves no file and changes nothing else. One backup runs at a time;
// a second call waits for the first.
BackupResult BackupDatabase(SqliteDB& db, const std::string& configDir, const LocalDateTime& date);

// A copy never takes the room the shop needs to go on writing: it is refused
// unless the disk keeps, after it, a tenth of the database and at least
// 64 MB free. "" when there is room, else the operator's reason.
std::string BackupSpaceProblem(uint64_t databaseBytes, uint64_t freeBytes);

// Removes all but the newest `keep` files of the folder named
// tovu-YYYYMMDD.db; other files are never touched.
void PruneBackups(const std::string& folder, size_t keep);

// How long another program's lock on the file is waited out, in pauses
// without the plug-in lock, before a copy is given up ("数据库被其他程序占用").
// Five minutes; tests shorten it.
void SetBackupBusyGiveUp(std::chrono::milliseconds wait);

// Makes a running backup end at its next step, and any later one end at
// once (after the checks of the database and the folder, so a backup that
// cannot be written still says why), without a file, until AllowBackups (the
// plug-in is being stopped).
void StopBackups();
void AllowBackups();

}  // namespace quorvel
