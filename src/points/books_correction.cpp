#include "points/books_correction.h"

#include <mutex>

#include "points/points_book.h"
#include "storage/database.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"

namespace quorvel {
namespace {

bool SameAsShown(const BooksMismatch& a, const BooksMismatch& b) {
  return a.wxid == b.wxid && a.hasUser == b.hasUser && a.balance == b.balance && a.ledger == b.ledger &&
         a.rowsAgree == b.rowsAgree;
}

}  // namespace

BooksCorrected CorrectBooks(const std::vector<BooksMismatch>& shown, BooksBy by) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  BooksCorrected corrected;
  const auto failed = [&](const DbError& failure) {
    corrected.kind = BooksCorrected::Kind::Failed;
    corrected.failure = failure;
    corrected.logLines.clear();
    return corrected;
  };
  SqliteDB& db = PluginDb();
  Transaction tx(db);
  if (!tx.Active()) return failed(tx.Failure());
  // Chat may have moved a balance since the operator looked: then nothing is
  // corrected, and the operator checks again.
  const BooksFindings now = FindBooksMismatches();
  if (now.report.failure.Failed() || !now.report.checked)
    return failed(now.report.failure.Failed() ? now.report.failure : NotOpenError());
  bool same = now.mismatches.size() == shown.size();
  for (size_t i = 0; same && i < shown.size(); ++i) same = SameAsShown(now.mismatches[i], shown[i]);
  if (!same) {
    corrected.kind = BooksCorrected::Kind::Stale;
    return corrected;
  }
  for (const BooksMismatch& user : shown) {
    DbResult written;
    if (by == BooksBy::Balance) {
      written = BookCorrection(user.wxid, user.balance - user.ledger, user.balance, false);
      corrected.logLines.push_back("插件例子消息 | 对账修正（以余额为准）：" + user.wxid + " 积分" +
                                   std::to_string(user.balance) + "，明细记入" + std::to_string(user.balance - user.ledger));
    } else {
      // A row of no change says in the user's ledger when the balance was
      // put right, and takes the place of rows that disagree among themselves.
      written = BookCorrection(user.wxid, 0, user.ledger, true);
      corrected.logLines.push_back("插件例子消息 | 对账修正（以明细为准）：" + user.wxid + " 积分由" +
                                   std::to_string(user.balance) + "改为" + std::to_string(user.ledger));
    }
    if (!written) return failed(written.failure);
  }
  const DbResult committed = tx.Commit();
  if (!committed) return failed(committed.failure);
  corrected.kind = BooksCorrected::Kind::Done;
  return corrected;
}

}  // namespace quorvel
