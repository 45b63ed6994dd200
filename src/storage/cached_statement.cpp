/*
 * Returns a borrowed statement to its lender on destruction, reset or overwrite; moves go through
 * the lender as well.
 */
#include "storage/cached_statement.h"

#include <utility>

namespace quorvel {

CachedStatement::CachedStatement(StatementLender* cache, sqlite3_stmt* stmt) : cache_(cache), stmt_(stmt) {}

CachedStatement::~CachedStatement() { Reset(); }

// Both members start null, so the assignment's Reset has nothing to give back.
CachedStatement::CachedStatement(CachedStatement&& other) noexcept { *this = std::move(other); }

CachedStatement& CachedStatement::operator=(CachedStatement&& other) noexcept {
  if (this == &other) return *this;
  Reset();
  if (other.cache_) other.cache_->Moved(other, *this);
  return *this;
}

void CachedStatement::Reset() {
  if (cache_) cache_->GiveBack(*this);
}

}  // namespace quorvel
