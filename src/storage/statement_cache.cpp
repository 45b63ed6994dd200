#include "storage/statement_cache.h"

#include <sqlite3.h>

#include <algorithm>

namespace quorvel {

namespace {

// Idle prepared statements kept per connection. The chat side issues the same
// handful of statements for every message and a listing reads column after
// column, so a small cache saves nearly every prepare.
constexpr size_t kIdleStatements = 64;

bool OnlyBlanksAndSemicolons(const char* tail) {
  for (; tail && *tail; ++tail) {
    char c = *tail;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';') return false;
  }
  return true;
}

}  // namespace

StatementCache::~StatementCache() { FinaliseAll(); }

void StatementCache::Bind(sqlite3* db) {
  std::lock_guard<std::mutex> guard(mutex_);
  db_ = db;
}

void StatementCache::FinaliseAll() {
  std::lock_guard<std::mutex> guard(mutex_);
  for (sqlite3_stmt* stmt : idle_) sqlite3_finalize(stmt);
  idle_.clear();
  for (CachedStatement* owner : lent_) {
    sqlite3_finalize(owner->stmt_);
    owner->stmt_ = nullptr;
    owner->cache_ = nullptr;
  }
  lent_.clear();
  db_ = nullptr;
}

CachedStatement StatementCache::Acquire(const std::string& utf8Sql) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3* db = nullptr;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!db_) return {};
    db = db_;
    auto it = std::find_if(idle_.begin(), idle_.end(), [&](sqlite3_stmt* idle) { return utf8Sql == sqlite3_sql(idle); });
    if (it != idle_.end()) {
      stmt = *it;
      idle_.erase(it);
    }
  }
  if (!stmt) {
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, utf8Sql.c_str(), static_cast<int>(utf8Sql.size() + 1), &stmt, &tail);
    // A second statement behind the first would be dropped silently: refuse it.
    if (rc != SQLITE_OK || !stmt || !OnlyBlanksAndSemicolons(tail)) {
      sqlite3_finalize(stmt);
      return {};
    }
  }
  CachedStatement owner(this, stmt);
  {
    std::lock_guard<std::mutex> guard(mutex_);
    lent_.push_back(&owner);
  }
  return owner;  // should it be moved out, the move takes over its place in lent_
}

void StatementCache::GiveBack(CachedStatement& owner) {
  std::lock_guard<std::mutex> guard(mutex_);
  sqlite3_stmt* stmt = owner.stmt_;
  owner.stmt_ = nullptr;
  owner.cache_ = nullptr;
  auto it = std::find(lent_.begin(), lent_.end(), &owner);
  if (it != lent_.end()) {
    *it = lent_.back();
    lent_.pop_back();
  }
  if (!stmt) return;
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  idle_.push_front(stmt);
  if (idle_.size() > kIdleStatements) {
    sqlite3_finalize(idle_.back());
    idle_.pop_back();
  }
}

void StatementCache::Moved(CachedStatement& from, CachedStatement& to) {
  std::lock_guard<std::mutex> guard(mutex_);
  std::replace(lent_.begin(), lent_.end(), &from, &to);
  to.cache_ = from.cache_;
  to.stmt_ = from.stmt_;
  from.cache_ = nullptr;
  from.stmt_ = nullptr;
}

size_t StatementCache::IdleCount() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return idle_.size();
}

size_t StatementCache::LentCount() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return lent_.size();
}

}  // namespace quorvel
