#pragma once
// The database open on a connection copied into a new file while the
// connection goes on being used (SQLite's online backup): a few dozen pages a
// step, each step under PluginLock() for a millisecond or two, so a chat
// message never waits long behind a copy. What the connection writes between
// two steps goes into the copy too. The caller drives the steps, waits out
// another program's lock as it sees fit and may give up between any two.
#include <cstdint>
#include <string>

#include "storage/db_error.h"

struct sqlite3;
struct sqlite3_backup;

namespace quorvel {

class SqliteDB;

class DatabaseCopy {
 public:
  enum class Step {
    More,    // pages copied; more to come
    Done,    // every page copied: Finish writes the file
    Busy,    // another program holds the database: nothing copied, try again later
    Failed,  // Failure() or Reason() says why; the copy is over
  };

  DatabaseCopy() = default;
  // A copy not finished is given up: the file is left as it is, for the
  // caller to remove.
  ~DatabaseCopy();
  DatabaseCopy(const DatabaseCopy&) = delete;
  DatabaseCopy& operator=(const DatabaseCopy&) = delete;

  // Creates the file `path` (GBK) for the copy of `db`'s database. The file
  // has no journal and is not synced: a copy that fails is thrown away, and
  // the caller writes it to the disk once, when complete, without the lock.
  bool Begin(SqliteDB& db, const std::string& path);
  // Copies the next pages, with PluginLock() held. Failed once the connection
  // was closed or opened again since Begin: its pages are no longer ours.
  // Once Done or Failed, it stays so.
  Step Next();
  // Ends a copy that is Done and closes its file; false for a copy not Done,
  // or when the file may not have taken every page.
  bool Finish();

  // Pages copied so far and pages the database has, as the last step found
  // them (0 of 0 before the first).
  int PagesCopied() const { return pagesTotal_ - pagesLeft_; }
  int PagesTotal() const { return pagesTotal_; }

  // Why the copy failed: the database's failure (SQLite's, on either
  // connection, or no database open), or else a cause of another kind in its
  // words (GBK).
  const DbError& Failure() const { return failure_; }
  const std::string& Reason() const { return reason_; }

 private:
  bool Fail(DbError failure);
  bool Refuse(std::string reason);
  void Release();

  SqliteDB* db_ = nullptr;
  uint64_t generation_ = 0;
  sqlite3* dest_ = nullptr;
  sqlite3_backup* backup_ = nullptr;
  Step last_ = Step::Failed;  // until Begin succeeds
  int pagesLeft_ = 0;
  int pagesTotal_ = 0;
  DbError failure_;
  std::string reason_;
};

// The size in bytes of the database open on `db`: what a copy of it takes. Read
// from the open file, which needs no lock: another program holding the file
// must not make the caller wait, nor count it as empty. 0 without a
// connection. Takes PluginLock().
uint64_t DatabaseBytes(SqliteDB& db);

}  // namespace quorvel
