#include "backups/backup.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/plugin_lock.h"
#include "storage/database_copy.h"
#include "storage/sqlite_db.h"

namespace quorvel {
namespace {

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

bool IsBackupName(const std::string& name) {
  static const std::string prefix = "tovu-", suffix = ".db";
  if (name.size() != prefix.size() + 8 + suffix.size()) return false;
  if (name.compare(0, prefix.size(), prefix) != 0 || name.compare(name.size() - suffix.size(), suffix.size(), suffix))
    return false;
  return std::all_of(name.begin() + prefix.size(), name.begin() + prefix.size() + 8,
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Steps the copy to its end; false when it did not complete, with why in
// `result`.
bool RunCopy(SqliteDB& db, const std::string& temporary, BackupResult& result) {
  DatabaseCopy copy;
  const auto failed = [&] {
    result.failure = copy.Failure();
    result.reason = copy.Reason();
    return false;
  };
  const auto notCopied = [&](std::string reason) {
    result.reason = std::move(reason);
    return false;
  };
  if (!copy.Begin(db, temporary)) return failed();
  std::chrono::steady_clock::time_point busySince{};
  bool busy = false;
  for (;;) {
    if (stopped.load()) return notCopied(kStopped);
    const DatabaseCopy::Step step = copy.Next();
    if (step == DatabaseCopy::Step::Done) break;
    if (step == DatabaseCopy::Step::Busy) {
      const auto now = std::chrono::steady_clock::now();
      if (!busy) busySince = now, busy = true;
      if (now - busySince > std::chrono::milliseconds(busyGiveUpMs.load())) return notCopied("数据库被其他程序占用");
      std::this_thread::sleep_for(kBusyPause);
      continue;
    }
    if (step == DatabaseCopy::Step::Failed) return failed();
    busy = false;
    // Lets a waiting chat handler take the lock before the next step.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!copy.Finish()) return failed();
  std::string reason;
  if (!FlushFileToDisk(temporary, &reason)) return notCopied(reason);
  return true;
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
    databaseBytes = DatabaseBytes(db);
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
