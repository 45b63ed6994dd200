#include "points/books_check.h"

#include <mutex>
#include <string>
#include <string_view>

#include "platform/code_page.h"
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

}  // namespace

BooksReport CheckBooks() {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  BooksReport report;
  SqliteDB& db = PluginDb();
  if (!db.IsOpen()) return report;
  // Both in wxid order through their indexes; rowid order within a user is the
  // order the changes were made in. A user's first row is the one every
  // lookup takes. Read as UTF-8: a million rows through the record set would
  // pay a GBK conversion for every text.
  Utf8Statement users(db, "SELECT wxid,jf FROM yhxx ORDER BY wxid,rowid");
  Utf8Statement ledger(db, "SELECT wxid,bd,ye FROM jfmx ORDER BY wxid,rowid");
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
    bool hasUser = false;
    int64_t balance = 0;
    if (users.OnRow() && users.Text(0) == wxid) {
      hasUser = true;
      balance = StoredPoints(users.Text(1));
      ++report.users;
      while (users.Next() && users.Text(0) == wxid) {
      }
    }
    int64_t sum = 0;
    bool runningOk = true;
    for (; ledger.OnRow() && ledger.Text(0) == wxid; ledger.Next()) {
      sum += StoredPoints(ledger.Text(1));
      if (StoredPoints(ledger.Text(2)) != sum) runningOk = false;
    }
    // A user removed outside the window has no row and no closing ledger row.
    if (!runningOk || sum != (hasUser ? balance : 0)) NoteMismatch(report, wxid);
  }
  if (users.Failure().Failed() || ledger.Failure().Failed()) return unreadable();
  return report;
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
