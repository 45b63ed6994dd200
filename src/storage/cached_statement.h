#pragma once
// A prepared statement borrowed from its connection's cache. Move-only: the
// one owner gives it back (reset, bindings cleared) when it is destroyed or
// reset, and the cache finalises it when the connection goes, after which it
// is empty. Never throws.
struct sqlite3_stmt;

namespace quorvel {

class CachedStatement;

// Where a statement goes back to: the connection's cache.
class StatementLender {
 public:
  // Takes the statement back from its owner, which becomes empty.
  virtual void GiveBack(CachedStatement& owner) = 0;
  // The statement changes owners: `to` takes `from`'s place.
  virtual void Moved(CachedStatement& from, CachedStatement& to) = 0;

 protected:
  ~StatementLender() = default;
};

class CachedStatement {
 public:
  CachedStatement() = default;
  ~CachedStatement();
  CachedStatement(CachedStatement&& other) noexcept;
  CachedStatement& operator=(CachedStatement&& other) noexcept;
  CachedStatement(const CachedStatement&) = delete;
  CachedStatement& operator=(const CachedStatement&) = delete;

  sqlite3_stmt* Get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }
  // Gives the statement back now; the object becomes empty.
  void Reset();

 private:
  friend class StatementCache;
  CachedStatement(StatementLender* cache, sqlite3_stmt* stmt);

  StatementLender* cache_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace quorvel
