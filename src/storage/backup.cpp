#include "storage/backup.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "storage/sqlite_access.h"
#include "storage/sqlite_db.h"

namespace quorvel {
namespace {

// About 256 KB a step with 4 KB pages: a step holds the plug-in lock for a
// millisecond or two, so a chat message never waits long behind it.
constexpr int kPagesPerStep = 64;
// Another program's lock on the file is waited out in sleeps with the plug-in
// lock released; a copy still refused after this long is given up.
constexpr auto kBusyPause = std::chrono::milliseconds(50);
std::atomic<int64_t> busyGiveUpMs{std::chrono::milliseconds(std::chrono::minutes(5)).count()};
constexpr char kStopped[] = "插件停用，备份已取消";
constexpr char kTemporarySuffix[] = ".writing";

std::atomic<bool> stopped{false};

std::mutex& BackupMutex() {
  static std::mutex mutex;
  return mutex;
}

// The failure `rc` of a call on the copy, in the connection's own words when
// the failure is its own; a step fails on either connection, and the other
// one's words are then "not an error", so SQLite's words for the code stand in.
DbError CopyFailure(sqlite3* handle, int rc) {
  const char* message =
      handle && (sqlite3_errcode(handle) & 0xff) == (rc & 0xff) ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
  std::string gbk;
  if (!message || !FromUtf8(message, std::char_traits<char>::length(message), gbk)) gbk.clear();
  const DbError failure = MakeDbError(rc, gbk);
  return failure.Failed() ? failure : UnexplainedError();
}

bool IsBackupName(const std::string& name) {
  static const std::string prefix = "tovu-", suffix = ".db";
  if (name.size() != prefix.size() + 8 + suffix.size()) return false;
  if (name.compare(0, prefix.size(), prefix) != 0 || name.compare(name.size() - suffix.size(), suffix.size(), suffix))
    return false;
  return std::all_of(name.begin() + prefix.size(), name.begin() + prefix.size() + 8,
                     [](char c) { return c >= '0' && c <= '9'; });
}

// The destination connection and the backup between them; both released on
// every path, the backup first.
class Copy {
 public:
  ~Copy() { Finish(); }
  int Finish() {
    // The backup reads the plug-in's connection to its very end.
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    int rc = SQLITE_OK;
    if (backup_) rc = sqlite3_backup_finish(backup_);
    backup_ = nullptr;
    if (dest_ && sqlite3_close(dest_) != SQLITE_OK && rc == SQLITE_OK) rc = SQLITE_IOERR;
    dest_ = nullptr;
    return rc;
  }
  sqlite3* dest_ = nullptr;
  sqlite3_backup* backup_ = nullptr;
};

// One step with the plug-in lock held. The connection's busy wait is off
// meanwhile: another program's lock is waited out by the caller, without the
// plug-in lock, instead of by SQLite with it.
int Step(sqlite3* source, sqlite3_backup* backup) {
  sqlite3_busy_timeout(source, 0);
  const int rc = sqlite3_backup_step(backup, kPagesPerStep);
  sqlite3_busy_timeout(source, kBusyTimeoutMs);
  return rc;
}

// Steps the copy to its end; false when it did not complete, with why in
// `result`.
bool RunCopy(SqliteDB& db, const std::string& temporary, BackupResult& result) {
  const auto failed = [&](DbError failure) {
    result.failure = std::move(failure);
    return false;
  };
  const auto notCopied = [&](std::string reason) {
    result.reason = std::move(reason);
    return false;
  };
  std::string utf8;
  if (!ToUtf8(temporary, utf8)) return notCopied("文件名不是有效的GBK文本");
  Copy copy;
  int rc = sqlite3_open_v2(utf8.c_str(), &copy.dest_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return failed(CopyFailure(copy.dest_, rc));
  // The temporary file is thrown away on any failure, so it needs no journal;
  // and it is written to the disk once, at the end, without the plug-in lock
  // (a sync in the step that ends the copy would hold it for the whole file).
  rc = sqlite3_exec(copy.dest_, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failed(CopyFailure(copy.dest_, rc));
  uint64_t generation = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    if (!db.IsOpen()) return failed(NotOpenError());
    generation = db.Generation();
    copy.backup_ = sqlite3_backup_init(copy.dest_, "main", db.Handle(), "main");
    if (!copy.backup_) return failed(CopyFailure(copy.dest_, sqlite3_errcode(copy.dest_)));
  }
  std::chrono::steady_clock::time_point busySince{};
  bool busy = false;
  for (;;) {
    if (stopped.load()) return notCopied(kStopped);
    {
      std::lock_guard<std::recursive_mutex> lock(PluginLock());
      // A connection closed or opened again since: its pages are not ours.
      if (!db.IsOpen() || db.Generation() != generation) return notCopied("数据库已关闭");
      rc = Step(db.Handle(), copy.backup_);
    }
    if (rc == SQLITE_DONE) break;
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      const auto now = std::chrono::steady_clock::now();
      if (!busy) busySince = now, busy = true;
      if (now - busySince > std::chrono::milliseconds(busyGiveUpMs.load())) return notCopied("数据库被其他程序占用");
      std::this_thread::sleep_for(kBusyPause);
      continue;
    }
    if (rc != SQLITE_OK) return failed(CopyFailure(copy.dest_, rc));
    busy = false;
    // Lets a waiting chat handler take the lock before the next step.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    rc = sqlite3_backup_finish(copy.backup_);
    copy.backup_ = nullptr;
    if (rc != SQLITE_OK) return failed(CopyFailure(copy.dest_, rc));
    // A failed close can mean pages not written.
    rc = sqlite3_close(copy.dest_);
    copy.dest_ = nullptr;
    if (rc != SQLITE_OK) return failed(CopyFailure(nullptr, rc));
  }
  std::string reason;
  if (!FlushFileToDisk(temporary, &reason)) return notCopied(reason);
  return true;
}

// The size of the database the connection holds: the copy's size. Read from
// the open file, which needs no lock: another program holding the file must
// not make the copy wait here, under the plug-in lock, nor count it as empty.
uint64_t DatabaseBytes(sqlite3* handle) {
  sqlite3_file* file = nullptr;
  sqlite3_int64 size = 0;
  if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
      file->pMethods && file->pMethods->xFileSize(file, &size) == SQLITE_OK && size > 0)
    return static_cast<uint64_t>(size);
  uint64_t bytes = 1;
  for (const char* pragma : {"PRAGMA page_count", "PRAGMA page_size"}) {
    sqlite3_stmt* stmt = nullptr;
    int64_t value = 0;
    if (sqlite3_prepare_v2(handle, pragma, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
      value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    bytes *= value > 0 ? static_cast<uint64_t>(value) : 0;
  }
  return bytes;
}

std::string Megabytes(uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }

void RemoveTemporary(const std::string& temporary) {
  RemoveFile(temporary);
  RemoveFile(temporary + "-journal");
}

}  // namespace

std::string BackupFolder(const std::string& configDir) {
  return configDir + kBackupFolderName + PathSeparator();
}

std::string BackupSpaceProblem(uint64_t databaseBytes, uint64_t freeBytes) {
  constexpr uint64_t kLeastLeft = uint64_t{64} << 20;
  const uint64_t left = std::max(kLeastLeft, databaseBytes / 10);
  if (freeBytes >= databaseBytes && freeBytes - databaseBytes >= left) return "";
  return std::string(kDiskFull) + "：备份需要约" + Megabytes(databaseBytes) + "，还须为数据库留出" + Megabytes(left) +
         "，磁盘只剩" + Megabytes(freeBytes);
}

std::string BackupFileName(const LocalDateTime& date) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d", date.year % 10000, date.month % 100, date.day % 100);
  return std::string("tovu-") + digits + ".db";
}

std::string BackupFailureText(const BackupResult& result) {
  if (result.written) return "";
  return result.failure.Failed() ? DbErrorLogText(result.failure) : result.reason;
}

BackupResult BackupDatabase(SqliteDB& db, const std::string& configDir, const LocalDateTime& date) {
  std::lock_guard<std::mutex> one(BackupMutex());
  BackupResult result;
  if (configDir.empty()) {
    result.reason = "配置目录未知";
    return result;
  }
  uint64_t databaseBytes = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    if (!db.IsOpen()) {
      result.failure = NotOpenError();
      return result;
    }
    databaseBytes = DatabaseBytes(db.Handle());
  }
  const std::string folder = BackupFolder(configDir);
  const std::string folderPath = folder.substr(0, folder.size() - 1);
  bool madeFolder = false;
  if (!MakeFolder(folderPath, &result.reason, &madeFolder)) return result;
  // A disk the system cannot measure is not taken for a full one.
  uint64_t freeBytes = 0;
  if (FreeDiskBytes(folderPath, freeBytes)) {
    result.reason = BackupSpaceProblem(databaseBytes, freeBytes);
    if (!result.reason.empty()) {
      if (madeFolder) RemoveEmptyFolder(folderPath);
      return result;
    }
  }
  const std::string path = folder + BackupFileName(date);
  const std::string temporary = path + kTemporarySuffix;
  bool copied = false;
  if (stopped.load()) {
    // Only after the quick checks above: a backup that could never have been
    // written says why, even when the plug-in stops before it began.
    result.reason = kStopped;
  } else {
    // What a crash left under the temporary name is never part of a copy.
    RemoveTemporary(temporary);
    copied = RunCopy(db, temporary, result);
  }
  if (copied && RenameFile(temporary, path, &result.reason)) {
    result.written = true;
    result.path = path;
    PruneBackups(folder, kBackupsKept);
    return result;
  }
  RemoveTemporary(temporary);
  // A failed backup leaves the directory as it found it.
  if (madeFolder) RemoveEmptyFolder(folderPath);
  result.stopped = result.reason == kStopped;
  return result;
}

void PruneBackups(const std::string& folder, size_t keep) {
  std::vector<std::string> names;
  for (std::string& name : FileNamesIn(folder))
    if (IsBackupName(name)) names.push_back(std::move(name));
  if (names.size() <= keep) return;
  // The date is in the name: newest last in name order.
  std::sort(names.begin(), names.end());
  const std::string prefix = folder.empty() || folder.back() == PathSeparator() ? folder : folder + PathSeparator();
  for (size_t i = 0; i + keep < names.size(); ++i) RemoveFile(prefix + names[i]);
}

void SetBackupBusyGiveUp(std::chrono::milliseconds wait) { busyGiveUpMs.store(wait.count()); }

void StopBackups() { stopped.store(true); }
void AllowBackups() { stopped.store(false); }

}  // namespace quorvel
