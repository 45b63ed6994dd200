#pragma once
// The users' points. Every change of a balance goes through here: the user's
// row in yhxx is found (or created by a top-up), the 32-bit limit checked, the
// balance written and one row added to the ledger jfmx, all in the caller's
// transaction, so a balance and its books never part.
//
// Call with PluginLock() held. Each operation takes a Transaction guard of its
// own, which joins the caller's when one is open (the caller then commits the
// whole) and commits by itself otherwise.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "storage/db_error.h"
#include "storage/sqlite_dataset.h"

namespace quorvel {

// The kinds of change, as the ledger names them (lx).
extern const char kLedgerTransfer[];     // "转账充值", reference: the amount text
extern const char kLedgerCardKey[];      // "卡密充值", reference: the key
extern const char kLedgerOrderCharge[];  // "下单扣除", reference: the order's code
extern const char kLedgerRefund[];       // "失败退款", reference: the order's code
extern const char kLedgerUserDeleted[];  // "删除用户", no reference
extern const char kLedgerOpening[];      // "期初", no reference
extern const char kLedgerManual[];       // "手动调整", reference: the operator's reason
// The reference of a manual row that puts the books right after a check:
// the ledger's balance starts again from its row.
extern const char kBooksCorrectionReason[];  // "对账修正"

enum class [[nodiscard]] PointsOutcome {
  Done,
  NoUser,       // charges and refunds need the user's row
  TooFew,       // a charge larger than the balance
  OverLimit,    // the balance would pass 2147483647
  WriteFailed,  // no database, or a write failed: nothing was changed
  Stale,        // the balance is no longer the one the operator confirmed
  Exists,       // a new user was asked for, and the wxid has a row already
};

// The longest reason of an operator's adjustment the ledger keeps, in characters.
inline constexpr size_t kMaxAdjustReasonChars = 50;

// What a change did: its outcome, the balance text written, and for
// WriteFailed what the database said, taken at the failing call.
struct [[nodiscard]] PointsChange {
  PointsChange() = default;
  PointsChange(PointsOutcome o, std::string b, std::string e, DbError f = {})
      : outcome(o), balance(std::move(b)), error(std::move(e)), failure(std::move(f)) {}

  PointsOutcome outcome = PointsOutcome::WriteFailed;
  std::string balance;
  std::string error;  // the failure in the log's words
  DbError failure;
  bool Done() const { return outcome == PointsOutcome::Done; }
};

// WriteFailed for the failure, with its log words.
PointsChange WriteFailedChange(DbError failure);

// The user's balance text as stored (the first row with the wxid), Missing
// when the user has no row, or Failed with the database's failure.
Lookup FindUserPoints(const std::string& wxid, std::string& balance);

// Credits `points` to the user, creating the row with the nickname when there
// is none. A new row's balance is `firstText` exactly as the crediting side
// formed it (a face value "50.5" is stored as typed); `points` is what is
// counted.
PointsChange CreditPoints(const std::string& wxid, const std::string& nickname, int64_t points,
                          const std::string& firstText, const char* kind, const std::string& reference);

// Charges an order's price (its integer value) and records its code on the
// user's row. An equal balance is enough.
PointsChange ChargeOrder(const std::string& wxid, const std::string& price, const std::string& code);

// Pays a failed order's price back to the user who was charged it. A user
// without a row (deleted since) gets nothing: rows are created by top-ups only.
PointsChange RefundOrder(const std::string& wxid, const std::string& price, const std::string& code);

// Removes every row of the user, after a ledger row that takes the balance
// to 0. Done also when the user has no row.
PointsChange DeleteUser(const std::string& wxid);

// The balance text an operator's adjustment of `balance` by `change` leaves:
// Done, or TooFew below 0, or OverLimit above 2147483647.
PointsOutcome AdjustedBalance(const std::string& balance, int64_t change, std::string& result);

// The operator's adjustment: the user's balance moved by `change`, with a
// ledger row "手动调整" that keeps the reason. Refused as Stale (nothing
// written; `balance` holds the balance now) unless the stored balance is
// still `confirmedBalance`, the one the operator was shown.
PointsChange AdjustPoints(const std::string& wxid, int64_t change, const std::string& reason,
                          const std::string& confirmedBalance);

// A user the operator credits before any top-up: a new row with `points`
// as its balance and a first ledger row "手动调整" keeping the reason.
// Refused as Exists (nothing written; `balance` holds the balance now) when
// the wxid has a row, as OverLimit for a credit outside 1..2147483647.
PointsChange CreateUserWithCredit(const std::string& wxid, const std::string& nickname, int64_t points,
                                  const std::string& reason);

// One user's books put right as the operator confirmed (points/books_correction):
// a ledger row "手动调整" "对账修正" booking `change` and leaving `balance`;
// with `setBalance` the user's balance is set to `balance` too, the row made
// when there is none. In the caller's transaction, which it does not commit.
DbResult BookCorrection(const std::string& wxid, int64_t change, int64_t balance, bool setBalance);

// Whether a credit keeps the balance within the 32-bit range balances are read
// back in. A credit may land exactly on 2147483647. A balance already at the
// limit may stand for more (older files), so it takes no further credit.
bool CreditFits(int32_t balance, int64_t credit);

namespace points_testing {
// Benchmarks only: with false the ledger rows are not written, to measure
// what they cost.
void SetLedgerWrites(bool on);
}  // namespace points_testing

}  // namespace quorvel
