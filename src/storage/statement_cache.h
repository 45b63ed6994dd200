#pragma once
// The prepared statements of one connection: the idle ones, kept by their text
// for the next borrower, and the ones lent out, so that closing the connection
// can finalise every one of them.
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "storage/cached_statement.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quorvel {

class StatementCache final : private StatementLender {
 public:
  StatementCache() = default;
  ~StatementCache();
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // Starts serving the connection.
  void Bind(sqlite3* db);
  // Finalises every statement, idle or lent out (their owners become empty),
  // and forgets the connection. Called before the connection closes.
  void FinaliseAll();

  // A statement for one UTF-8 statement text, idle or newly prepared. Empty
  // when SQLite rejects the text, when it holds more than one statement, or
  // without a connection.
  CachedStatement Acquire(const std::string& utf8Sql);

  size_t IdleCount() const;
  size_t LentCount() const;

 private:
  void GiveBack(CachedStatement& owner) override;
  void Moved(CachedStatement& from, CachedStatement& to) override;

  mutable std::mutex mutex_;  // guards the two lists, not the connection
  sqlite3* db_ = nullptr;
  std::list<sqlite3_stmt*> idle_;  // most recent first, each known by its own text
  std::vector<CachedStatement*> lent_;
};

}  // namespace quorvel
