#pragma once
// Commits on Commit(); rolls back when destroyed uncommitted. Begins with
// BEGIN IMMEDIATE so a read-modify-write cannot be overtaken.
// On a connection that is already inside a transaction the guard is passive:
// Active() is true, Commit() reports true without committing and the
// destructor leaves the outer transaction alone. Helpers can therefore take a
// guard of their own and still compose into a caller's transaction, which
// commits or rolls back the whole. Without a connection Active() is false.
#include <cstdint>

#include "storage/db_error.h"

struct sqlite3;

namespace quorvel {

class SqliteDB;

class Transaction {
 public:
  explicit Transaction(SqliteDB& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool Active() const { return active_; }
  // Why it is not active: the failure of its BEGIN, or NotOpen.
  const DbError& Failure() const { return failure_; }
  // Done, or why not: a COMMIT refused (the guard rolls back when destroyed),
  // a guard never active, or a connection closed or replaced since.
  DbResult Commit();

 private:
  bool SameConnection() const;

  SqliteDB& db_;
  sqlite3* handle_ = nullptr;  // the connection the transaction began on
  uint64_t generation_ = 0;    // and which opening of db_ it was
  bool active_ = false;
  bool owner_ = false;  // began the transaction (not nested)
  bool done_ = false;   // committed
  DbError failure_;     // of the BEGIN
};

}  // namespace quorvel
