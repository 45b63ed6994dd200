/*
 * Keeps a write transaction for the life of a guard: the constructor begins one or joins the one
 * already open, Commit ends it, and the destructor rolls back what was left. Only the guard that
 * ran BEGIN ends the transaction.
 */
#include "storage/transaction.h"

#include <sqlite3.h>

#include "storage/sqlite_access.h"
#include "storage/sqlite_db.h"

namespace quorvel {

Transaction::Transaction(SqliteDB& db) : db_(db) {
  handle_ = db.Handle();
  if (!handle_) {
    failure_ = NotOpenError();
    return;
  }
  generation_ = db.Generation();
  if (!sqlite3_get_autocommit(handle_)) {
    active_ = true;  // nested: the outer transaction decides
    return;
  }
  active_ = owner_ = sqlite3_exec(handle_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!active_) {
    failure_ = FailureOf(handle_);
    SqliteAccess::NoteWrite(db_, failure_);
  }
}

bool Transaction::SameConnection() const { return db_.Handle() == handle_ && db_.Generation() == generation_; }

Transaction::~Transaction() {
  if (!owner_ || done_ || !SameConnection()) return;  // closing a connection rolls back by itself
  // After some errors SQLite has rolled back by itself, and a ROLLBACK would find no transaction
  // to end.
  if (!sqlite3_get_autocommit(handle_)) sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
}

DbResult Transaction::Commit() {
  if (!active_) return failure_;
  if (!SameConnection()) return NotOpenError();
  // Autocommit back on means the outer transaction has ended, so a nested guard cannot report
  // success.
  if (!owner_) return sqlite3_get_autocommit(handle_) ? UnexplainedError() : DbResult();
  if (done_) return {};
  if (sqlite3_exec(handle_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    const DbError failure = FailureOf(handle_);
    SqliteAccess::NoteWrite(db_, failure);
    return failure;
  }
  done_ = true;
  SqliteAccess::NoteWrite(db_, {});
  return {};
}

}  // namespace quorvel
