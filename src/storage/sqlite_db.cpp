#include "storage/sqlite_db.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "storage/sql_functions.h"
#include "storage/sqlite_access.h"
#include "storage/statement_cache.h"

namespace quorvel {

namespace {

bool IsMemoryPath(const std::string& path) {
  return path.empty() || EqualIgnoringAsciiCase(path, ":memory:");
}

}  // namespace

SqliteDB::SqliteDB() : statements_(std::make_unique<StatementCache>()) {}

SqliteDB::~SqliteDB() { Close(); }

bool SqliteDB::Open(const std::string& path, bool create) { return static_cast<bool>(OpenFile(path, create)); }

DbResult SqliteDB::OpenFile(const std::string& path, bool create) {
  // Without create SQLite itself refuses a missing file, through the same path
  // conversion it uses to open it.
  return OpenWithFlags(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (create ? SQLITE_OPEN_CREATE : 0));
}

DbResult SqliteDB::OpenFileReadOnly(const std::string& path) {
  return OpenWithFlags(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX);
}

DbResult SqliteDB::OpenWithFlags(const std::string& path, int flags) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  Close();
  std::string utf8Path;
  if (IsMemoryPath(path)) {
    if (!(flags & SQLITE_OPEN_CREATE)) return UnexplainedError();
    utf8Path = ":memory:";
  } else if (!ToUtf8(path, utf8Path)) {
    return UnexplainedError();
  }
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(utf8Path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
    // A failed open still allocates a handle, which holds SQLite's reason.
    const DbError failure = handle ? FailureOf(handle) : MakeDbError(SQLITE_NOMEM, "");
    sqlite3_close(handle);
    NoteOutcome(false, failure);
    return failure;
  }
  sqlite3_busy_timeout(handle, kBusyTimeoutMs);
  // Only the statements that call them fail without them, each saying why:
  // chat goes on.
  RegisterSqlFunctions(handle);
  db_ = handle;
  statements_->Bind(handle);
  ++generation_;
  return {};
}

bool SqliteDB::Close() {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  if (!db_) return true;
  statements_->FinaliseAll();
  std::vector<SqliteClient*> clients;
  {
    std::lock_guard<std::mutex> guard(clientsMutex_);
    clients.swap(clients_);
  }
  for (SqliteClient* client : clients) client->DetachFromDb();
  sqlite3* handle = db_;
  db_ = nullptr;
  if (sqlite3_close(handle) == SQLITE_OK) return true;
  // Statements prepared on the raw handle outside these classes are still
  // open: the connection goes away once the last of them is finalised.
  sqlite3_close_v2(handle);
  return false;
}

bool SqliteDB::IsOpen() const { return db_ != nullptr; }

DbResult SqliteDB::Execute(const std::string& sql) {
  if (!db_) return NotOpenError();
  std::string utf8;
  if (sql.empty() || !ToUtf8(sql, utf8)) return UnexplainedError();
  if (sqlite3_exec(db_, utf8.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    // Its success proves nothing (a table made only if missing writes
    // nothing); its failure is a write refused.
    DbError failure = FailureOf(db_);
    NoteOutcome(true, failure);
    return failure;
  }
  return {};
}

DbResult SqliteDB::Execute(const std::string& sql, const SqlParams& params) {
  if (!db_) return NotOpenError();
  std::string utf8;
  if (sql.empty() || !ToUtf8(sql, utf8)) return UnexplainedError();
  CachedStatement stmt = statements_->Acquire(utf8);
  if (!stmt) {
    DbError failure = FailureOf(db_);
    NoteOutcome(false, failure);  // the schema could not be read
    return failure;
  }
  if (sqlite3_bind_parameter_count(stmt.Get()) != static_cast<int>(params.size())) return UnexplainedError();
  if (!BindParams(stmt.Get(), params)) return FailureOf(db_);
  int rc;
  while ((rc = sqlite3_step(stmt.Get())) == SQLITE_ROW) {
  }
  const DbError failure = rc == SQLITE_DONE ? DbError() : FailureOf(db_);
  NoteOutcome(!sqlite3_stmt_readonly(stmt.Get()), failure);
  if (failure.Failed()) return failure;
  return {};
}

int64_t SqliteDB::LastInsertRowid() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

int SqliteDB::ErrorCode() const { return db_ ? sqlite3_errcode(db_) : 0; }

std::string SqliteDB::ErrorText() const { return db_ ? SqliteWords(sqlite3_errmsg(db_)) : ""; }

sqlite3* SqliteDB::Handle() const { return db_; }

namespace {

enum Outcome { kNone = 0, kDone = 1, kFailed = 2 };

// The faults of the file itself, which the operator can mend.
bool FileFault(DbErrorKind kind) {
  switch (kind) {
    case DbErrorKind::NotOpen:
    case DbErrorKind::Busy:
    case DbErrorKind::ReadOnly:
    case DbErrorKind::Io:
    case DbErrorKind::Corrupt:
    case DbErrorKind::Full:
      return true;
    case DbErrorKind::None:
    case DbErrorKind::Other:
      break;
  }
  return false;
}

}  // namespace

void SqliteDB::NoteOutcome(bool write, const DbError& failure) {
  if (noting_ == Noting::Nothing) return;
  if (write && noting_ == Noting::ReadsOnly) write = false;
  std::atomic<int>& last = write ? lastWrite_ : lastRead_;
  if (!failure.Failed()) {
    // Stored only on a change: every statement of every message passes here.
    if (last.load(std::memory_order_relaxed) != kDone) last.store(kDone);
    return;
  }
  if (!FileFault(failure.kind)) return;
  {
    std::lock_guard<std::mutex> lock(reasonMutex_);
    reason_ = DbErrorLogText(failure);
  }
  last.store(kFailed);
}

DbHealth SqliteDB::Health() const {
  DbHealth health;
  health.readFailed = lastRead_.load() == kFailed;
  health.writeFailed = lastWrite_.load() == kFailed;
  if (health.Failing()) {
    std::lock_guard<std::mutex> lock(reasonMutex_);
    health.reason = reason_;
  }
  return health;
}

TempDatabaseWork::TempDatabaseWork(SqliteDB& db, bool readsMain) : db_(db), before_(db.noting_) {
  if (before_ != SqliteDB::Noting::Nothing)
    db.noting_ = readsMain ? SqliteDB::Noting::ReadsOnly : SqliteDB::Noting::Nothing;
}

TempDatabaseWork::~TempDatabaseWork() { db_.noting_ = before_; }

// --- the storage classes' access ---------------------------------------------

CachedStatement SqliteAccess::Prepare(SqliteDB& db, const std::string& utf8Sql) {
  return db.statements_->Acquire(utf8Sql);
}

void SqliteAccess::Attach(SqliteDB& db, SqliteClient* client) {
  std::lock_guard<std::mutex> guard(db.clientsMutex_);
  db.clients_.push_back(client);
}

void SqliteAccess::NoteOutcome(SqliteDB& db, sqlite3_stmt* stmt, const DbError& failure) {
  db.NoteOutcome(stmt && !sqlite3_stmt_readonly(stmt), failure);
}

void SqliteAccess::NoteWrite(SqliteDB& db, const DbError& failure) { db.NoteOutcome(true, failure); }

void SqliteAccess::Detach(SqliteDB& db, SqliteClient* client) {
  std::lock_guard<std::mutex> guard(db.clientsMutex_);
  auto& clients = db.clients_;
  clients.erase(std::remove(clients.begin(), clients.end(), client), clients.end());
}

}  // namespace quorvel
