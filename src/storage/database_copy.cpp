#include "storage/database_copy.h"

#include <sqlite3.h>

#include <mutex>
#include <string>
#include <utility>

#include "storage/sqlite_access.h"
#include "storage/sqlite_db.h"

namespace quorvel {
namespace {

// About 256 KB a step with 4 KB pages: a step holds the plug-in lock for a
// millisecond or two.
constexpr int kPagesPerStep = 64;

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

}  // namespace

DatabaseCopy::~DatabaseCopy() { Release(); }

void DatabaseCopy::Release() {
  // The backup reads the plug-in's connection to its very end.
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  if (backup_) sqlite3_backup_finish(backup_);
  backup_ = nullptr;
  if (dest_) sqlite3_close(dest_);
  dest_ = nullptr;
}

bool DatabaseCopy::Fail(DbError failure) {
  failure_ = std::move(failure);
  return false;
}

bool DatabaseCopy::Refuse(std::string reason) {
  reason_ = std::move(reason);
  return false;
}

bool DatabaseCopy::Begin(SqliteDB& db, const std::string& path) {
  std::string utf8;
  if (!ToUtf8(path, utf8)) return Refuse("文件名不是有效的GBK文本");
  int rc = sqlite3_open_v2(utf8.c_str(), &dest_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return Fail(CopyFailure(dest_, rc));
  // A sync in the step that ends the copy would hold the lock for the whole file.
  rc = sqlite3_exec(dest_, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Fail(CopyFailure(dest_, rc));
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  if (!db.IsOpen()) return Fail(NotOpenError());
  db_ = &db;
  generation_ = db.Generation();
  backup_ = sqlite3_backup_init(dest_, "main", db.Handle(), "main");
  if (!backup_) return Fail(CopyFailure(dest_, sqlite3_errcode(dest_)));
  last_ = Step::More;
  return true;
}

DatabaseCopy::Step DatabaseCopy::Next() {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  if (!backup_ || last_ == Step::Failed || last_ == Step::Done) return last_;
  last_ = Step::Failed;
  if (!db_->IsOpen() || db_->Generation() != generation_) {
    Refuse("数据库已关闭");
    return last_;
  }
  // The connection's busy wait is off meanwhile: another program's lock is
  // waited out by the caller, without the plug-in lock, instead of by SQLite
  // with it.
  sqlite3* source = db_->Handle();
  sqlite3_busy_timeout(source, 0);
  const int rc = sqlite3_backup_step(backup_, kPagesPerStep);
  sqlite3_busy_timeout(source, kBusyTimeoutMs);
  pagesLeft_ = sqlite3_backup_remaining(backup_);
  pagesTotal_ = sqlite3_backup_pagecount(backup_);
  if (rc == SQLITE_DONE) return last_ = Step::Done;
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return last_ = Step::Busy;
  if (rc == SQLITE_OK) return last_ = Step::More;
  Fail(CopyFailure(dest_, rc));
  return last_;
}

bool DatabaseCopy::Finish() {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  // SQLite would finish a copy cut short without a word.
  if (!backup_ || last_ != Step::Done) return false;
  int rc = sqlite3_backup_finish(backup_);
  backup_ = nullptr;
  if (rc != SQLITE_OK) return Fail(CopyFailure(dest_, rc));
  // A failed close can mean pages not written.
  rc = sqlite3_close(dest_);
  dest_ = nullptr;
  if (rc != SQLITE_OK) return Fail(CopyFailure(nullptr, rc));
  return true;
}

uint64_t DatabaseBytes(SqliteDB& db) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  sqlite3* handle = db.Handle();
  if (!handle) return 0;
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

}  // namespace quorvel
