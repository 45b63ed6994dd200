#include "storage/transaction.h"

#include <sqlite3.h>

#include "storage/sqlite_db.h"

namespace quorvel {

Transaction::Transaction(SqliteDB& db) : db_(db) {
  handle_ = db.Handle();
  if (!handle_) return;
  generation_ = db.Generation();
  if (!sqlite3_get_autocommit(handle_)) {
    active_ = true;  // nested: the outer transaction decides
    return;
  }
  active_ = owner_ = sqlite3_exec(handle_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Transaction::SameConnection() const { return db_.Handle() == handle_ && db_.Generation() == generation_; }

Transaction::~Transaction() {
  if (!owner_ || done_ || !SameConnection()) return;  // closing a connection rolls back by itself
  if (!sqlite3_get_autocommit(handle_)) sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Transaction::Commit() {
  if (!active_) return false;
  if (!SameConnection()) return false;
  if (!owner_) return !sqlite3_get_autocommit(handle_);
  if (done_) return true;
  if (sqlite3_exec(handle_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  done_ = true;
  return true;
}

}  // namespace quorvel
