#include "points/books_check.h"

#include <sqlite3.h>

#include <mutex>
#include <string>

#include "platform/code_page.h"
#include "points/stored_points.h"
#include "storage/database.h"
#include "storage/sqlite_db.h"

namespace quorvel {
namespace {

constexpr size_t kListedMismatches = 10;

// One statement on the raw handle: a million rows read through the record set
// classes would pay a GBK conversion for every text.
class Rows {
 public:
  Rows(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      failure_ = DatabaseFailureReason();
      sqlite3_finalize(stmt_);
      stmt_ = nullptr;
    }
  }
  ~Rows() { sqlite3_finalize(stmt_); }
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;

  bool Ok() const { return stmt_ != nullptr; }
  bool Next() {
    const int rc = stmt_ ? sqlite3_step(stmt_) : SQLITE_DONE;
    onRow_ = rc == SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && failure_.empty()) failure_ = DatabaseFailureReason();
    return onRow_;
  }
  // Why the statement could not be prepared, or why a step failed and ended
  // the rows early (they are then not all there is); "" when neither.
  const std::string& Failure() const { return failure_; }
  bool OnRow() const { return onRow_; }
  std::string_view Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string_view();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool onRow_ = false;
  std::string failure_;
};

void NoteMismatch(BooksReport& report, std::string_view wxid) {
  if (report.firstMismatched.size() < kListedMismatches) report.firstMismatched.push_back(Utf8ToGbkLossy(wxid));
  ++report.mismatched;
}

}  // namespace

BooksReport CheckBooks() {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  BooksReport report;
  sqlite3* db = PluginDb().Handle();
  if (!db) return report;
  // Both in wxid order through their indexes; rowid order within a user is the
  // order the changes were made in. A user's first row is the one every
  // lookup takes.
  Rows users(db, "SELECT wxid,jf FROM yhxx ORDER BY wxid,rowid");
  Rows ledger(db, "SELECT wxid,bd,ye FROM jfmx ORDER BY wxid,rowid");
  // A database that cannot be read proves nothing, neither a match nor a
  // mismatch: the operator is told it was not checked, and why.
  auto unreadable = [&] {
    BooksReport failed;
    failed.failure = users.Failure().empty() ? ledger.Failure() : users.Failure();
    return failed;
  };
  if (!users.Ok() || !ledger.Ok()) return unreadable();
  report.checked = true;
  // A file another program holds fails the first step: one wait, not two.
  if (!users.Next() && !users.Failure().empty()) return unreadable();
  if (!ledger.Next() && !ledger.Failure().empty()) return unreadable();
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
  if (!users.Failure().empty() || !ledger.Failure().empty()) return unreadable();
  return report;
}

std::string BooksLogLine(const BooksReport& report) {
  if (!report.failure.empty()) return "插件例子消息 | 积分对账未完成，数据库不可读 原因：" + report.failure;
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
