#include "points/books_check.h"

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "points/points_book.h"
#include "points/stored_points.h"
#include "storage/database.h"
#include "storage/sqlite_db.h"
#include "storage/utf8_statement.h"

namespace quorvel {
namespace {

constexpr size_t kListedMismatches = 10;

void NoteMismatch(BooksReport& report, std::string_view wxid) {
  if (report.firstMismatched.size() < kListedMismatches) report.firstMismatched.push_back(Utf8ToGbkLossy(wxid));
  ++report.mismatched;
}

// A correction the operator made after a check: what the ledger says starts
// again from its balance, the rows before it having been put right.
bool IsCorrection(std::string_view kindUtf8, std::string_view referenceUtf8) {
  static const std::string kind = GbkToUtf8Lossy(kLedgerManual);
  static const std::string reason = GbkToUtf8Lossy(kBooksCorrectionReason);
  return kindUtf8 == kind && referenceUtf8 == reason;
}

using OnMismatch = std::function<void(const BooksMismatch&)>;

BooksReport Check(const OnMismatch& onMismatch) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  BooksReport report;
  SqliteDB& db = PluginDb();
  if (!db.IsOpen()) return report;
  // Both in wxid order through their indexes; rowid order within a user is the
  // order the changes were made in. A user's first row is the one every
  // lookup takes. Read as UTF-8: a million rows through the record set would
  // pay a GBK conversion for every text.
  Utf8Statement users(db, "SELECT wxid,jf,name FROM yhxx ORDER BY wxid,rowid");
  Utf8Statement ledger(db, "SELECT wxid,bd,ye,lx,gl FROM jfmx ORDER BY wxid,rowid");
  // A database that cannot be read proves nothing, neither a match nor a
  // mismatch: the operator is told it was not checked, and why.
  auto unreadable = [&] {
    BooksReport failed;
    failed.failure = users.Failure().Failed() ? users.Failure() : ledger.Failure();
    return failed;
  };
  if (!users.Ok() || !ledger.Ok()) return unreadable();
  report.checked = true;
  // A file another program holds fails the first step: one wait, not two.
  if (!users.Next() && users.Failure().Failed()) return unreadable();
  if (!ledger.Next() && ledger.Failure().Failed()) return unreadable();
  while (users.OnRow() || ledger.OnRow()) {
    // The next wxid in either list.
    std::string wxid;
    if (!ledger.OnRow() || (users.OnRow() && users.Text(0) <= ledger.Text(0))) {
      wxid = users.Text(0);
    } else {
      wxid = ledger.Text(0);
    }
    BooksMismatch user;
    if (users.OnRow() && users.Text(0) == wxid) {
      user.hasUser = true;
      user.balance = StoredPoints(users.Text(1));
      user.nickname = users.Text(2);
      ++report.users;
      while (users.Next() && users.Text(0) == wxid) {
      }
    }
    int64_t sum = 0;
    bool runningOk = true;
    for (; ledger.OnRow() && ledger.Text(0) == wxid; ledger.Next()) {
      if (IsCorrection(ledger.Text(3), ledger.Text(4))) {
        sum = StoredPoints(ledger.Text(2));
        runningOk = true;
        continue;
      }
      sum += StoredPoints(ledger.Text(1));
      if (StoredPoints(ledger.Text(2)) != sum) runningOk = false;
    }
    // A user removed outside the window has no row and no closing ledger row.
    if (!runningOk || sum != user.balance) {
      NoteMismatch(report, wxid);
      if (onMismatch) {
        user.wxid = Utf8ToGbkLossy(wxid);
        user.nickname = Utf8ToGbkLossy(user.nickname);
        user.ledger = sum;
        user.rowsAgree = runningOk;
        onMismatch(user);
      }
    }
  }
  if (users.Failure().Failed() || ledger.Failure().Failed()) return unreadable();
  return report;
}

}  // namespace

BooksReport CheckBooks() { return Check(nullptr); }

BooksFindings FindBooksMismatches() {
  BooksFindings findings;
  findings.report = Check([&](const BooksMismatch& user) {
    if (findings.mismatches.size() < kMostFindings) findings.mismatches.push_back(user);
  });
  return findings;
}

std::string BooksLogLine(const BooksReport& report) {
  if (report.failure.Failed())
    return "插件例子消息 | 积分对账未完成，数据库不可读 原因：" + DbErrorLogText(report.failure);
  std::string line = "插件例子消息 | 积分对账：" + std::to_string(report.users) + "个用户，";
  if (report.mismatched == 0) return line + "全部相符";
  line += std::to_string(report.mismatched) + "个不符：";
  for (size_t i = 0; i < report.firstMismatched.size(); ++i) {
    if (i > 0) line += "，";
    line += report.firstMismatched[i];
  }
  return line;
}

}  // namespace quorvel
