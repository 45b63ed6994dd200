#pragma once
// The shop's figures for the operator: money and points that came in, orders
// and what they charged and refunded, over today, the last 7 and 30 days and
// all time, read from the ledger (points) and the orders (the shop); and what
// the shop still owes its users. Days are the local dates in the rows' time
// texts.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "storage/db_error.h"

namespace quorvel {

struct PeriodFigures {
  int64_t transferFen = 0;  // money received by transfer, in fen (0.01 yuan)
  int64_t cardKeyPoints = 0;
  int64_t orders = 0, completed = 0, failed = 0, inProgress = 0;
  int64_t charged = 0, refunded = 0;  // points, both counted positive

  PeriodFigures& operator+=(const PeriodFigures& o);
};

struct DayIncome {
  std::string label;  // "12月5日"
  int64_t transferFen = 0;
};

struct [[nodiscard]] ShopFigures {
  bool read = false;  // false without a database, or when any figure could not be read
  // When not read: why, taken at the statement that failed (a later reset or
  // finalize would clear SQLite's record of it).
  DbError failure;
  PeriodFigures today, last7Days, last30Days, allTime;
  int64_t users = 0;       // rows of yhxx
  int64_t pointsHeld = 0;  // their balances added up
  std::vector<DayIncome> last30DaysIncome;  // oldest first, today last
};

// Reads every figure as of the day `today`. Takes PluginLock(). Figures
// read before a failure are left as read: only `read` says they are whole.
ShopFigures ReadShopFigures(const LocalDateTime& today);

// Fen as plain decimal yuan: 1250 "12.5", 1205 "12.05", 1200 "12".
std::string YuanText(int64_t fen);

// The date `days` days before `date` (time of day dropped).
LocalDateTime DaysBefore(const LocalDateTime& date, int days);

}  // namespace quorvel
