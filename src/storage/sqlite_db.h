#pragma once
// One SQLite connection, or none. Texts in and out are GBK; the database holds
// UTF-8. No operation throws or shows anything: failures are false, 0 or "".
// Open and Close take PluginLock(), so a connection is never released under a
// cursor that another thread is driving while it holds the lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/plugin_lock.h"
#include "storage/db_error.h"
#include "storage/sql_value.h"

struct sqlite3;

namespace quorvel {

class SqliteAccess;
class StatementCache;
class TempDatabaseWork;

// Whether the file could be read and written, by the last read and the last
// write on a connection: a read that succeeds says nothing of writing. Only
// the faults of the file itself count (held, read-only, unreadable, damaged,
// full); a statement the file refuses for its content (a constraint, a
// trigger) is no such fault.
struct DbHealth {
  bool readFailed = false;
  bool writeFailed = false;
  std::string reason;  // the last such failure, worded for the log; "" while none

  bool Failing() const { return readFailed || writeFailed; }
};

// A cursor or record set bound to a connection. Before the connection closes
// or is replaced its statements are finalised and every client is detached:
// the client forgets its position and fails quietly from then on.
class SqliteClient {
 public:
  virtual void DetachFromDb() = 0;

 protected:
  virtual ~SqliteClient() = default;
};

// Another connection to the file (a second process, a test) may hold the write
// lock for a moment; a connection waits this long instead of failing at once.
inline constexpr int kBusyTimeoutMs = 1000;

class SqliteDB {
 public:
  SqliteDB();
  ~SqliteDB();
  SqliteDB(const SqliteDB&) = delete;
  SqliteDB& operator=(const SqliteDB&) = delete;

  // Closes any connection held first. An empty path or ":memory:" opens an
  // in-memory database, but only with create; without create the file must exist.
  bool Open(const std::string& path, bool create = false);
  // The same, saying why it could not open (SQLite's words, or a path that
  // does not convert).
  DbResult OpenFile(const std::string& path, bool create = false);
  // An existing file, for reading only: nothing this connection does can
  // change it.
  DbResult OpenFileReadOnly(const std::string& path);
  bool Close();
  bool IsOpen() const;

  // Runs every statement of the text: done when SQLite reports success, else
  // why not (NotOpen without a connection).
  DbResult Execute(const std::string& sql);
  // One statement with its "?" parameters bound to the values (never spliced).
  DbResult Execute(const std::string& sql, const SqlParams& params);

  // The last failure on the connection as SQLite recorded it (0 and "" after
  // a success or without a connection): a later statement replaces it, so
  // callers take the failure their own call returned instead.
  int ErrorCode() const;
  std::string ErrorText() const;
  // The rowid of the row the last successful INSERT made; 0 when none.
  int64_t LastInsertRowid() const;

  // The raw handle for the cursor classes; nullptr when unconnected.
  sqlite3* Handle() const;
  // Counts the opens, so a holder of the handle can tell its connection from a
  // later one that happens to get the same address.
  uint64_t Generation() const { return generation_.load(); }

  // Safe from any thread: the outcomes are kept in atomics, so a thread that
  // watches the file never waits for the one using it.
  DbHealth Health() const;

 private:
  friend class SqliteAccess;
  friend class TempDatabaseWork;
  enum class Noting { All, ReadsOnly, Nothing };
  // The storage classes' report of one statement or commit ("done" for a
  // failure of kind None).
  void NoteOutcome(bool write, const DbError& failure);

  std::atomic<int> lastRead_{0};   // 0 none yet, 1 done, 2 failed
  std::atomic<int> lastWrite_{0};
  mutable std::mutex reasonMutex_;
  std::string reason_;
  Noting noting_ = Noting::All;  // changed only under PluginLock(), by the thread that holds it
  DbResult OpenWithFlags(const std::string& path, int flags);
  sqlite3* db_ = nullptr;
  std::atomic<uint64_t> generation_{0};
  std::unique_ptr<StatementCache> statements_;
  std::mutex clientsMutex_;
  std::vector<SqliteClient*> clients_;
};

// Work on the temporary database (the lists' copies) tells nothing of whether
// tovu.db can be written: while one lives, the connection notes no write, and
// a read only with `readsMain` (a copy filled from the shop's tables). Hold
// PluginLock() for its life.
class TempDatabaseWork {
 public:
  TempDatabaseWork(SqliteDB& db, bool readsMain);
  ~TempDatabaseWork();
  TempDatabaseWork(const TempDatabaseWork&) = delete;
  TempDatabaseWork& operator=(const TempDatabaseWork&) = delete;

 private:
  SqliteDB& db_;
  SqliteDB::Noting before_;
};

}  // namespace quorvel
