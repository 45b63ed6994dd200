#pragma once
// Copies of tovu.db in the folder "备份" beside it, named after their day:
// tovu-YYYYMMDD.db, then tovu-YYYYMMDD-2.db, -3, ... for more copies that
// day, and tovu-YYYYMMDD-恢复前.db (-2, ...) for the database as it was before
// a restore. A copy is never overwritten; those of the newest days are kept.
// A copy is taken while chat goes on: SQLite's online backup, a few dozen
// pages at a time.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "storage/db_error.h"

namespace quorvel {

class SqliteDB;

inline constexpr char kBackupFolderName[] = "备份";
// Every copy of the newest 14 days that have copies is kept.
inline constexpr size_t kBackupDaysKept = 14;

// The folder of the copies for a configuration directory (which ends in a
// separator), with a separator at its end.
std::string BackupFolder(const std::string& configDir);
// "tovu-20240305.db" for that day: its first copy's name.
std::string BackupFileName(const LocalDateTime& date);

// What a copy's file name says of it.
struct BackupName {
  LocalDateTime day;          // the date only
  int number = 1;             // 2 for "-2", ...
  bool beforeRestore = false;  // "-恢复前": the database as a restore found it
};
// False for a name that is no copy's (the operator's own files, .writing).
bool ParseBackupName(const std::string& name, BackupName& parsed);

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

// Copies the database open on `db` into BackupFolder(configDir) under the
// first name of `date` no file has, then keeps the copies of the newest
// kBackupDaysKept days. Each step holds PluginLock() for a few dozen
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

// Removes the copies of all but the `keepDays` newest days that have copies
// in the folder; files of other names are never touched.
void PruneBackups(const std::string& folder, size_t keepDays);

// A copy in the folder, as the restore window lists it.
struct BackupFile {
  std::string name;
  std::string path;  // GBK
  BackupName parsed;
  bool known = false;  // whether the system told its size and time
  uint64_t bytes = 0;
  LocalDateTime modified;
  int64_t modifiedNanoseconds = 0;  // within the second of `modified`
};
// The copies in the folder, newest first: by the day in the name, then by
// when each was written, then by name.
std::vector<BackupFile> ListBackups(const std::string& folder);

struct [[nodiscard]] RestoreResult {
  bool restored = false;
  std::string savedAs;  // the copy of the database as it was before, when restored
  DbError failure;      // as in BackupResult
  std::string reason;
};

// Why there was no restore, in the operator's words; "" when restored.
std::string RestoreFailureText(const RestoreResult& result);

// Replaces the database open on `db` with the copy at `backupPath`: first the
// database as it is is copied into BackupFolder(configDir) as
// tovu-YYYYMMDD-恢复前.db (`now`'s day; -2, ... when taken), so the restore can
// be undone by restoring that copy, then every page is replaced in one
// transaction. PluginLock() is held from the first page copied to the last
// replaced: nothing written in between is lost. A restore that fails leaves
// the database and the folder as they were. Waits for a running backup.
// `restored` runs after the pages are replaced, with the lock still held, so
// nothing else reads the restored database before it has run.
RestoreResult RestoreBackup(SqliteDB& db, const std::string& configDir, const std::string& backupPath,
                            const LocalDateTime& now, const std::function<void()>& restored = {});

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
