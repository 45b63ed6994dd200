#pragma once
// Books put right after a check found users whose balance and ledger
// disagree, the way the operator chose and confirmed:
// - by the balance: each difference booked as a ledger row "手动调整" with
//   the reason "对账修正", the balance kept;
// - by the ledger: each balance set to what the ledger says (a user removed
//   outside the window gets their row again), with such a row of no change
//   saying when, which also starts the ledger afresh where its own rows
//   disagree, so the check holds afterwards.
// All in one transaction, and only while every user is still as shown.
#include <string>
#include <vector>

#include "points/books_check.h"
#include "storage/db_error.h"

namespace quorvel {

enum class BooksBy { Balance, Ledger };

struct [[nodiscard]] BooksCorrected {
  enum class Kind { Done, Stale, Failed } kind = Kind::Failed;
  DbError failure;                     // Failed: the database's
  std::vector<std::string> logLines;   // Done: one per user, for the host's log
};

// Takes PluginLock().
BooksCorrected CorrectBooks(const std::vector<BooksMismatch>& shown, BooksBy by);

}  // namespace quorvel
