#include "backups/backup.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/plugin_lock.h"
#include "storage/database_copy.h"
#include "storage/database_restore.h"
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

constexpr char kBeforeRestore[] = "-恢复前";

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string DayDigits(const LocalDateTime& date) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d", date.year % 10000, date.month % 100, date.day % 100);
  return digits;
}

int DayKey(const LocalDateTime& t) { return t.year * 10000 + t.month * 100 + t.day; }

// The first name "base.db", "base-2.db", ... that no file in the folder has.
std::string FreeName(const std::string& folder, const std::string& base) {
  const std::vector<std::string> names = FileNamesIn(folder);
  for (int number = 1;; ++number) {
    std::string name = base + (number == 1 ? "" : "-" + std::to_string(number)) + ".db";
    if (std::find(names.begin(), names.end(), name) == names.end()) return name;
  }
}

// Steps the copy to its end; false when it did not complete, with why in
// `result`.
template <class Result>
bool RunCopy(SqliteDB& db, const std::string& temporary, Result& result, std::chrono::milliseconds busyGiveUp) {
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
      if (now - busySince > busyGiveUp) return notCopied("数据库被其他程序占用");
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

std::string BackupFileName(const LocalDateTime& date) { return "tovu-" + DayDigits(date) + ".db"; }

bool ParseBackupName(const std::string& name, BackupName& parsed) {
  static const std::string prefix = "tovu-", suffix = ".db";
  if (name.size() < prefix.size() + 8 + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  const std::string digits = name.substr(prefix.size(), 8);
  if (!AllDigits(digits)) return false;
  BackupName found;
  found.day = {std::stoi(digits.substr(0, 4)), std::stoi(digits.substr(4, 2)), std::stoi(digits.substr(6, 2))};
  std::string rest = name.substr(prefix.size() + 8, name.size() - prefix.size() - 8 - suffix.size());
  if (rest.compare(0, sizeof kBeforeRestore - 1, kBeforeRestore) == 0) {
    found.beforeRestore = true;
    rest.erase(0, sizeof kBeforeRestore - 1);
  }
  if (!rest.empty()) {
    // "-2" to "-9999": the name FreeName gives, never "-1" nor "-02".
    const std::string number = rest.substr(1);
    if (rest[0] != '-' || !AllDigits(number) || number.size() > 4 || number[0] == '0' || number == "1") return false;
    found.number = std::stoi(number);
  }
  parsed = found;
  return true;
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
  // The folder's names are read under the backups' own lock: no other copy
  // takes this name before the rename.
  const std::string path = folder + FreeName(folderPath, "tovu-" + DayDigits(date));
  const std::string temporary = path + kTemporarySuffix;
  bool copied = false;
  if (stopped.load()) {
    // Only after the quick checks above: a backup that could never have been
    // written says why, even when the plug-in stops before it began.
    result.reason = kStopped;
  } else {
    // What a crash left under the temporary name is never part of a copy.
    RemoveTemporary(temporary);
    copied = RunCopy(db, temporary, result, std::chrono::milliseconds(busyGiveUpMs.load()));
  }
  if (copied && RenameFile(temporary, path, &result.reason)) {
    result.written = true;
    result.path = path;
    PruneBackups(folder, kBackupDaysKept);
    return result;
  }
  RemoveTemporary(temporary);
  // A failed backup leaves the directory as it found it.
  if (madeFolder) RemoveEmptyFolder(folderPath);
  result.stopped = result.reason == kStopped;
  return result;
}

void PruneBackups(const std::string& folder, size_t keepDays) {
  std::vector<std::pair<int, std::string>> copies;  // day, name
  for (std::string& name : FileNamesIn(folder)) {
    BackupName parsed;
    if (ParseBackupName(name, parsed)) copies.emplace_back(DayKey(parsed.day), std::move(name));
  }
  std::vector<int> days;
  for (const auto& copy : copies) days.push_back(copy.first);
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  if (days.size() <= keepDays) return;
  const int oldestKept = days[days.size() - keepDays];
  const std::string prefix = folder.empty() || folder.back() == PathSeparator() ? folder : folder + PathSeparator();
  for (const auto& [day, name] : copies)
    if (day < oldestKept) RemoveFile(prefix + name);
}

std::vector<BackupFile> ListBackups(const std::string& folder) {
  const std::string prefix = folder.empty() || folder.back() == PathSeparator() ? folder : folder + PathSeparator();
  std::vector<BackupFile> files;
  for (std::string& name : FileNamesIn(folder)) {
    BackupFile file;
    if (!ParseBackupName(name, file.parsed)) continue;
    file.path = prefix + name;
    file.name = std::move(name);
    file.known = FileFacts(file.path, file.bytes, file.modified, &file.modifiedNanoseconds);
    files.push_back(std::move(file));
  }
  std::sort(files.begin(), files.end(), [](const BackupFile& a, const BackupFile& b) {
    const int dayA = DayKey(a.parsed.day), dayB = DayKey(b.parsed.day);
    if (dayA != dayB) return dayA > dayB;
    const auto written = [](const BackupFile& f) {
      return f.known ? std::make_pair(LocalSeconds(f.modified), f.modifiedNanoseconds) : std::make_pair(int64_t{0}, int64_t{0});
    };
    if (written(a) != written(b)) return written(a) > written(b);
    // Within a day a later copy takes a higher number.
    if (a.parsed.number != b.parsed.number) return a.parsed.number > b.parsed.number;
    return a.name > b.name;
  });
  return files;
}

std::string RestoreFailureText(const RestoreResult& result) {
  if (result.restored) return "";
  return result.failure.Failed() ? DbErrorOperatorText(result.failure) : result.reason;
}

RestoreResult RestoreBackup(SqliteDB& db, const std::string& configDir, const std::string& backupPath,
                            const LocalDateTime& now, const std::function<void()>& restored) {
  std::lock_guard<std::mutex> one(BackupMutex());
  RestoreResult result;
  uint64_t backupBytes = 0;
  LocalDateTime written;
  if (!FileFacts(backupPath, backupBytes, written)) {
    result.reason = "找不到该备份文件，可能已被移走或删除";
    return result;
  }
  if (configDir.empty()) {
    result.reason = "配置目录未知";
    return result;
  }
  const std::string folder = BackupFolder(configDir);
  const std::string folderPath = folder.substr(0, folder.size() - 1);
  // Held from the first page of the copy to the last page replaced, so the
  // copy is exactly what the restore replaces. Chat waits meanwhile.
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  if (!db.IsOpen()) {
    result.failure = NotOpenError();
    return result;
  }
  bool madeFolder = false;
  if (!MakeFolder(folderPath, &result.reason, &madeFolder)) return result;
  uint64_t freeBytes = 0;
  if (FreeDiskBytes(folderPath, freeBytes)) {
    result.reason = BackupSpaceProblem(DatabaseBytes(db), freeBytes);
    if (!result.reason.empty()) {
      if (madeFolder) RemoveEmptyFolder(folderPath);
      return result;
    }
  }
  const std::string path = folder + FreeName(folderPath, "tovu-" + DayDigits(now) + kBeforeRestore);
  const std::string temporary = path + kTemporarySuffix;
  RemoveTemporary(temporary);
  // Chat waits for the lock: another program's is waited out no longer than
  // a chat message waits for it.
  if (!RunCopy(db, temporary, result, std::chrono::milliseconds(kBusyTimeoutMs)) ||
      !RenameFile(temporary, path, &result.reason)) {
    RemoveTemporary(temporary);
    if (madeFolder) RemoveEmptyFolder(folderPath);
    return result;
  }
  const DbResult replaced = ReplaceDatabase(db, backupPath);
  if (!replaced) {
    // The database is as it was: the copy of it would only be one more file.
    RemoveFile(path);
    result.failure = replaced.failure;
    return result;
  }
  result.restored = true;
  result.savedAs = path;
  if (restored) restored();
  return result;
}

void SetBackupBusyGiveUp(std::chrono::milliseconds wait) { busyGiveUpMs.store(wait.count()); }

void StopBackups() { stopped.store(true); }
void AllowBackups() { stopped.store(false); }

}  // namespace quorvel
