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

 private:
  friend class SqliteAccess;
  DbResult OpenWithFlags(const std::string& path, int flags);
  sqlite3* db_ = nullptr;
  std::atomic<uint64_t> generation_{0};
  std::unique_ptr<StatementCache> statements_;
  std::mutex clientsMutex_;
  std::vector<SqliteClient*> clients_;
};

}  // namespace quorvel
