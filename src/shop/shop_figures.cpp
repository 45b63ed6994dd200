/*
 * Adds up income and orders for today, the last 7 and 30 days and all time, within one hold of the
 * plug-in lock. Each day is read from the ledger and from the orders, merged by Period and added
 * to the spans it falls in; the all-time figures have reads of their own. The first read that
 * fails ends the work with `read` still false. Dates are stepped through day numbers, so month and
 * year ends need no special case.
 */
#include "shop/shop_figures.h"

#include <mutex>

#include "points/ledger_figures.h"
#include "shop/order_figures.h"
#include "storage/database.h"
#include "storage/sqlite_db.h"

namespace quorvel {
namespace {

constexpr int kDays = 30;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int y, int m, int d) {
  // January and February count as months 10 and 11 of the year before, so a leap day comes last
  // and shifts no day after it.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

LocalDateTime CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Leap days come out before the division: day 8765 of an era gives (8765 - 6) / 365 = 23, still
  // the year that ends on 29 February.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  LocalDateTime date;
  date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  date.year = static_cast<int>(yoe + era * 400 + (date.month <= 2));
  return date;
}

// One period's figures, from the ledger's and the orders' share.
PeriodFigures Period(const LedgerFigures& ledger, const OrderFigures& orders) {
  PeriodFigures f;
  f.transferFen = ledger.transferFen;
  f.cardKeyPoints = ledger.cardKeyPoints;
  f.charged = ledger.charged;
  f.refunded = ledger.refunded;
  f.orders = orders.orders;
  f.completed = orders.completed;
  f.failed = orders.failed;
  f.inProgress = orders.inProgress;
  return f;
}

}  // namespace

PeriodFigures& PeriodFigures::operator+=(const PeriodFigures& o) {
  transferFen += o.transferFen;
  cardKeyPoints += o.cardKeyPoints;
  orders += o.orders;
  completed += o.completed;
  failed += o.failed;
  inProgress += o.inProgress;
  charged += o.charged;
  refunded += o.refunded;
  return *this;
}

LocalDateTime DaysBefore(const LocalDateTime& date, int days) {
  return CivilFromDays(DaysFromCivil(date.year, date.month, date.day) - days);
}

std::string YuanText(int64_t fen) {
  const bool negative = fen < 0;
  // Negated as unsigned, since the lowest int64_t has no positive counterpart.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(fen) : static_cast<uint64_t>(fen);
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / 100);
  const unsigned cents = static_cast<unsigned>(magnitude % 100);
  // 1205 leaves 5, written "0" then "5" for ".05"; 1250 leaves 50, whose last zero is dropped for
  // ".5".
  if (cents != 0) text += "." + std::to_string(cents / 10) + (cents % 10 ? std::to_string(cents % 10) : "");
  return text;
}

ShopFigures ReadShopFigures(const LocalDateTime& today) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  ShopFigures figures;
  SqliteDB& db = PluginDb();
  if (!db.IsOpen()) {
    figures.failure = NotOpenError();
    return figures;
  }
  LedgerDayReader ledgerDays(db, figures.failure);
  OrderDayReader orderDays(db, figures.failure);
  for (int back = kDays - 1; back >= 0; --back) {
    const LocalDateTime date = DaysBefore(today, back);
    LedgerFigures ledger;
    OrderFigures orders;
    if (!ledgerDays.Read(date, ledger) || !orderDays.Read(date, orders)) return figures;
    const PeriodFigures day = Period(ledger, orders);
    figures.last30DaysIncome.push_back({std::to_string(date.month) + "月" + std::to_string(date.day) + "日", day.transferFen});
    figures.last30Days += day;
    // `back` is 6 down to 0 here: seven days, today included.
    if (back < 7) figures.last7Days += day;
    if (back == 0) figures.today = day;
  }
  LedgerFigures ledger;
  OrderFigures orders;
  // The orders are not read once the ledger has failed, so `failure` keeps the first cause.
  const bool allTime = ReadLedgerAllTime(db, ledger, figures.failure) && ReadOrdersAllTime(db, orders, figures.failure);
  figures.allTime = Period(ledger, orders);
  if (!allTime) return figures;
  if (!ReadPointsHeld(db, figures.users, figures.pointsHeld, figures.failure)) return figures;
  figures.read = true;
  return figures;
}

}  // namespace quorvel
