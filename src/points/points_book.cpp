/*
 * Changes the points stored in yhxx and books the changes in jfmx. A typical operation opens a
 * Transaction, looks the user up with FindAccount, tests the integer value of the balance text
 * against the limits, and hands its SQL and ledger figures to Finish, which writes both and
 * commits. Refusals return before anything is written. DeleteUser runs its own chain of writes,
 * and BookCorrection leaves the transaction to its caller.
 */
#include "points/points_book.h"

#include <atomic>

#include "text/text_rules.h"
#include "platform/clock.h"
#include "storage/database.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"

namespace quorvel {

// These texts are stored in lx as they stand, and the daily totals are kept by kind: altering one
// would leave the rows already written under the former text.
const char kLedgerTransfer[] = "转账充值";
const char kLedgerCardKey[] = "卡密充值";
const char kLedgerOrderCharge[] = "下单扣除";
const char kLedgerRefund[] = "失败退款";
const char kLedgerUserDeleted[] = "删除用户";
const char kLedgerOpening[] = "期初";
const char kLedgerManual[] = "手动调整";
const char kBooksCorrectionReason[] = "对账修正";

namespace {

// Relaxed order is enough: the flag guards no other data.
std::atomic<bool> ledgerWrites{true};

// The rowid lets an update hit exactly the row that was read, even when several rows share the
// wxid.
struct Account {
  int64_t rowid = 0;
  std::string balance;
};

// The first row with the wxid, the one the books check counts. A read that
// failed is not a missing user: a top-up would create a second row.
Lookup FindAccount(SqliteDB& db, const std::string& wxid, Account& account) {
  SqliteDataset ds;
  if (!ds.Open("SELECT rowid,jf FROM yhxx WHERE wxid=? ORDER BY rowid LIMIT 1", db, {wxid}))
    return Lookup(ds.Failure());
  const Lookup found = ds.NextRow();
  // A row that is there but can't be read counts as Failed, so that no caller takes its user for a
  // missing one.
  if (found == Lookup::Found && !(ds.ReadField(1, account.rowid) && ds.ReadField(2, account.balance)))
    return Lookup::Failed;
  return found;
}

// One ledger row: the change and the balance it left.
DbResult WriteLedger(SqliteDB& db, const std::string& wxid, double change, const std::string& balance,
                     const char* kind, const std::string& reference) {
  // Reports success when switched off, so Finish still commits the balance.
  if (!ledgerWrites.load(std::memory_order_relaxed)) return {};
  // 0.0 + change: a change of -0 is written "0".
  return db.Execute("INSERT INTO jfmx(wxid,bd,ye,lx,gl,sj) VALUES(?,?,?,?,?,?)",
                    {wxid, NumberText(0.0 + change), balance, std::string(kind), reference, TimeText(NowLocal())});
}

// An outcome without a database failure: refused before anything was
// written, or done.
PointsChange Change(PointsOutcome outcome) {
  PointsChange change;
  // A fresh PointsChange says WriteFailed, so any other result has to be set.
  change.outcome = outcome;
  return change;
}

// The balance and its ledger row, then the commit; the first failure is kept,
// before the guard rolls back.
PointsChange Finish(SqliteDB& db, Transaction& tx, const std::string& balanceSql, const SqlParams& balanceParams,
                    const std::string& wxid, double change, std::string balance, const char* kind,
                    const std::string& reference) {
  // Each step runs only if the one before succeeded, and `written` ends up holding the first
  // failure. Returning without Commit leaves the undoing to the caller's guard.
  DbResult written = db.Execute(balanceSql, balanceParams);
  if (written) written = WriteLedger(db, wxid, change, balance, kind, reference);
  if (written) written = tx.Commit();
  if (!written) return WriteFailedChange(written.failure);
  PointsChange done = Change(PointsOutcome::Done);
  done.balance = std::move(balance);
  return done;
}

}  // namespace

PointsChange WriteFailedChange(DbError failure) {
  PointsChange change;
  change.outcome = PointsOutcome::WriteFailed;
  // The log words are taken before the failure is moved away on the next line.
  change.error = DbErrorLogText(failure);
  change.failure = std::move(failure);
  return change;
}

bool CreditFits(int32_t balance, int64_t credit) {
  // Zero and negative credits pass even at a full balance. ChargeOrder relies on this: it passes
  // the negated price, so a price of 5 arrives here as -5.
  if (credit <= 0) return true;
  // Added in 64 bits, as a 32-bit sum could overflow before it is compared. From 2147483600 a
  // credit of 47 lands on 2147483647 and fits; 48 does not.
  return balance < INT32_MAX && static_cast<int64_t>(balance) + credit <= INT32_MAX;
}

// `balance` is set only on Found; otherwise the caller's text stays as it was.
Lookup FindUserPoints(const std::string& wxid, std::string& balance) {
  Account account;
  const Lookup found = FindAccount(PluginDb(), wxid, account);
  if (found == Lookup::Found) balance = account.balance;
  return found;
}

// An existing user's new balance is worked out from integer values and `firstText` is ignored; a
// new user's row stores `firstText` itself.
PointsChange CreditPoints(const std::string& wxid, const std::string& nickname, int64_t points,
                           const std::string& firstText, const char* kind, const std::string& reference) {
  SqliteDB& db = PluginDb();
  Transaction tx(db);
  if (!tx.Active()) return WriteFailedChange(tx.Failure());
  Account account;
  const Lookup found = FindAccount(db, wxid, account);
  if (found == Lookup::Failed) return WriteFailedChange(found.failure);
  if (found == Lookup::Found) {
    const int32_t current = TextToInt(account.balance);
    if (!CreditFits(current, points)) return Change(PointsOutcome::OverLimit);
    // A double holds whole numbers of this size exactly, so the sum loses nothing: "100" and 50
    // are written as 150.
    const std::string newBalance = NumberText(static_cast<double>(current) + static_cast<double>(points));
    return Finish(db, tx, "UPDATE yhxx SET jf=? WHERE rowid=?", {newBalance, account.rowid}, wxid,
                  static_cast<double>(points), newBalance, kind, reference);
  }
  // A first credit is counted as what its stored text reads back as.
  const int32_t counted = TextToInt(firstText);
  // For a new row `points` matters only to this test; the ledger books `counted`, so its change
  // matches what later reads make of the stored text.
  if (!CreditFits(0, points) || !CreditFits(0, counted)) return Change(PointsOutcome::OverLimit);
  return Finish(db, tx, "INSERT INTO yhxx(wxid,name,jf) VALUES(?,?,?)", {wxid, nickname, firstText}, wxid, counted,
                firstText, kind, reference);
}

// The integer values serve the checks and the ledger's change, while the text to store comes from
// SubtractPoints. With 30 points a price of 30 goes through and one of 31 is TooFew.
PointsChange ChargeOrder(const std::string& wxid, const std::string& price, const std::string& code) {
  SqliteDB& db = PluginDb();
  Transaction tx(db);
  if (!tx.Active()) return WriteFailedChange(tx.Failure());
  Account account;
  const Lookup found = FindAccount(db, wxid, account);
  if (found == Lookup::Failed) return WriteFailedChange(found.failure);
  if (found == Lookup::Missing) return Change(PointsOutcome::NoUser);
  const int32_t current = TextToInt(account.balance);
  const int32_t charge = TextToInt(price);
  if (current < charge) return Change(PointsOutcome::TooFew);
  // A negative price adds points: it must not carry the balance past the limit.
  if (!CreditFits(current, -static_cast<int64_t>(charge))) return Change(PointsOutcome::OverLimit);
  const std::string newBalance = SubtractPoints(account.balance, price);
  // Subtracting from 0.0 negates in double, where the lowest 32-bit value has a positive
  // counterpart and a charge of 0 does not become -0. The order's code goes both to the user's
  // row, replacing the one before, and to the ledger row.
  return Finish(db, tx, "UPDATE yhxx SET jf=?,yqm=? WHERE rowid=?", {newBalance, code, account.rowid}, wxid,
                0.0 - charge, newBalance, kLedgerOrderCharge, code);
}

// Each call pays again, even for the same code: whether a refund is due, and that it is paid once,
// is for the caller to settle.
PointsChange RefundOrder(const std::string& wxid, const std::string& price, const std::string& code) {
  SqliteDB& db = PluginDb();
  Transaction tx(db);
  if (!tx.Active()) return WriteFailedChange(tx.Failure());
  Account account;
  const Lookup found = FindAccount(db, wxid, account);
  if (found == Lookup::Failed) return WriteFailedChange(found.failure);
  if (found == Lookup::Missing) return Change(PointsOutcome::NoUser);
  const int32_t current = TextToInt(account.balance);
  const int32_t refund = TextToInt(price);
  if (!CreditFits(current, refund)) return Change(PointsOutcome::OverLimit);
  const std::string newBalance = AddPoints(account.balance, price);
  return Finish(db, tx, "UPDATE yhxx SET jf=? WHERE rowid=?", {newBalance, account.rowid}, wxid, refund, newBalance,
                kLedgerRefund, code);
}

// Works on the text alone, without the database. From "100" a change of -100 gives 0 and -101 is
// TooFew; `result` is set only for Done.
PointsOutcome AdjustedBalance(const std::string& balance, int64_t change, std::string& result) {
  // Counted as every other change counts a balance: its integer value.
  const int64_t after = static_cast<int64_t>(TextToInt(balance)) + change;
  if (after < 0) return PointsOutcome::TooFew;
  if (after > INT32_MAX) return PointsOutcome::OverLimit;
  result = NumberText(static_cast<double>(after));
  return PointsOutcome::Done;
}

PointsChange AdjustPoints(const std::string& wxid, int64_t change, const std::string& reason,
                          const std::string& confirmedBalance) {
  SqliteDB& db = PluginDb();
  Transaction tx(db);
  if (!tx.Active()) return WriteFailedChange(tx.Failure());
  Account account;
  const Lookup found = FindAccount(db, wxid, account);
  if (found == Lookup::Failed) return WriteFailedChange(found.failure);
  if (found == Lookup::Missing) return Change(PointsOutcome::NoUser);
  // Chat may have moved the balance while the operator was deciding.
  if (account.balance != confirmedBalance) {
    // The texts are compared, not their values: "100" and "100.0" count as different.
    // `confirmedBalance` must therefore be the stored text, as FindUserPoints returns it.
    PointsChange stale = Change(PointsOutcome::Stale);
    stale.balance = account.balance;
    return stale;
  }
  std::string newBalance;
  const PointsOutcome fits = AdjustedBalance(account.balance, change, newBalance);
  if (fits != PointsOutcome::Done) return Change(fits);
  return Finish(db, tx, "UPDATE yhxx SET jf=? WHERE rowid=?", {newBalance, account.rowid}, wxid,
                static_cast<double>(change), newBalance, kLedgerManual, reason);
}

PointsChange CreateUserWithCredit(const std::string& wxid, const std::string& nickname, int64_t points,
                                  const std::string& reason) {
  // CreditFits lets 0 and less through, so the lower bound needs its own test. A refused amount
  // never opens a transaction.
  if (points <= 0 || !CreditFits(0, points)) return Change(PointsOutcome::OverLimit);
  SqliteDB& db = PluginDb();
  Transaction tx(db);
  if (!tx.Active()) return WriteFailedChange(tx.Failure());
  Account account;
  const Lookup found = FindAccount(db, wxid, account);
  if (found == Lookup::Failed) return WriteFailedChange(found.failure);
  // A second row for the wxid must not arise: FindAccount reads only the one with the lowest
  // rowid.
  if (found == Lookup::Found) {
    PointsChange exists = Change(PointsOutcome::Exists);
    exists.balance = account.balance;
    return exists;
  }
  const std::string balance = NumberText(static_cast<double>(points));
  return Finish(db, tx, "INSERT INTO yhxx(wxid,name,jf) VALUES(?,?,?)", {wxid, nickname, balance}, wxid,
                static_cast<double>(points), balance, kLedgerManual, reason);
}

// Opens no guard, so the caller's transaction is what holds the two writes together. The figures
// are booked as given, without testing them against each other or the limit. For a ledger that
// ends at 80 beside a stored 100, a change of 20 with balance 100 and `setBalance` false mends the
// ledger alone.
DbResult BookCorrection(const std::string& wxid, int64_t change, int64_t balance, bool setBalance) {
  SqliteDB& db = PluginDb();
  const std::string balanceText = std::to_string(balance);
  if (setBalance) {
    Account account;
    const Lookup found = FindAccount(db, wxid, account);
    if (found == Lookup::Failed) return DbResult{found.failure};
    DbResult written = found == Lookup::Found
                           ? db.Execute("UPDATE yhxx SET jf=? WHERE rowid=?", {balanceText, account.rowid})
                           : db.Execute("INSERT INTO yhxx(wxid,name,jf) VALUES(?,'',?)", {wxid, balanceText});
    if (!written) return written;
  }
  return WriteLedger(db, wxid, static_cast<double>(change), balanceText, kLedgerManual, kBooksCorrectionReason);
}

PointsChange DeleteUser(const std::string& wxid) {
  SqliteDB& db = PluginDb();
  Transaction tx(db);
  if (!tx.Active()) return WriteFailedChange(tx.Failure());
  Account account;
  const Lookup found = FindAccount(db, wxid, account);
  if (found == Lookup::Failed) return WriteFailedChange(found.failure);
  DbResult written;
  // A balance of "120" is booked as -120, leaving "0". Without a row `written` keeps its initial
  // success, so the delete matches nothing and the result is still Done.
  if (found == Lookup::Found)
    written = WriteLedger(db, wxid, 0.0 - TextToInt(account.balance), "0", kLedgerUserDeleted, "");
  // Deleted by wxid rather than rowid: a duplicate left behind would be the row the next lookup
  // finds.
  if (written) written = db.Execute("DELETE FROM yhxx WHERE wxid=?", {wxid});
  if (written) written = tx.Commit();
  if (!written) return WriteFailedChange(written.failure);
  PointsChange done = Change(PointsOutcome::Done);
  done.balance = "0";
  return done;
}

namespace points_testing {
// Holds for the whole process until set again; balances changed meanwhile get no ledger row.
void SetLedgerWrites(bool on) { ledgerWrites.store(on, std::memory_order_relaxed); }
}  // namespace points_testing

}  // namespace quorvel
