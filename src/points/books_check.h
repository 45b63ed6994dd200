#pragma once
// Proof of the points: for every user the ledger's changes add up to the
// balance, and each ledger row's balance is the running sum of the user's rows.
#include <cstdint>
#include <string>
#include <vector>

#include "storage/db_error.h"

namespace quorvel {

struct [[nodiscard]] BooksReport {
  bool checked = false;  // false when there is no database, or it could not be read
  DbError failure;       // why the database could not be read; kind None otherwise
  int64_t users = 0;     // users in yhxx (one per wxid)
  int64_t mismatched = 0;
  std::vector<std::string> firstMismatched;  // up to ten wxids, in wxid order
};

// Reads yhxx and jfmx once each, in wxid order. Takes PluginLock().
BooksReport CheckBooks();

// A user whose balance and ledger disagree, as the operator is shown them.
// The ledger says what its changes add up to, counted from its last
// correction ("手动调整" with the reason "对账修正"), whose balance it takes.
struct BooksMismatch {
  std::string wxid, nickname;  // GBK
  bool hasUser = false;        // a row in yhxx: a user removed outside the window has none
  int64_t balance = 0;         // of the user's first row; 0 without one
  int64_t ledger = 0;          // what the ledger says
  bool rowsAgree = true;       // each ledger row's balance is the running sum of the changes
};

// The check, and the users it found out of balance (the first kMostFindings).
inline constexpr size_t kMostFindings = 1000;
struct [[nodiscard]] BooksFindings {
  BooksReport report;
  std::vector<BooksMismatch> mismatches;
};
BooksFindings FindBooksMismatches();

// The log line for the report: "插件例子消息 | 积分对账：" + users + "个用户，全部相符",
// or "...个用户，" + n + "个不符：" + the first ten wxids joined by "，"; for a
// database that could not be read, "插件例子消息 | 积分对账未完成，数据库不可读 原因：" + why.
std::string BooksLogLine(const BooksReport& report);

}  // namespace quorvel
