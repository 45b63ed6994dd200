#include "points/shop_figures.h"

#include <mutex>

#include "platform/code_page.h"
#include "points/points_book.h"
#include "points/stored_points.h"
#include "storage/database.h"
#include "storage/sqlite_db.h"
#include "storage/utf8_statement.h"

namespace quorvel {
namespace {

constexpr int kDays = 30;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int y, int m, int d) {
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
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  LocalDateTime date;
  date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  date.year = static_cast<int>(yoe + era * 400 + (date.month <= 2));
  return date;
}

// Keeps the first failure's reason, taken where it happened.
void NoteFailure(const DbError& error, DbError& failure) {
  if (!failure.Failed()) failure = error;
}

// One statement whose first row is all integers: the figures are sums the
// database forms, and the day bounds are byte ranges of the UTF-8 times. A
// failure to prepare or to run is noted in `failure`.
class Statement {
 public:
  Statement(SqliteDB& db, const std::string& gbkSql, DbError& failure) : stmt_(db, gbkSql), failure_(failure) {
    if (!stmt_.Ok()) NoteFailure(stmt_.Failure(), failure_);
  }

  void Bind(int index, const std::string& utf8) { stmt_.BindText(index, utf8); }
  // The first row's integers, then ready to run again; false when it could not run.
  bool Row(std::vector<int64_t>& values) {
    const bool ok = stmt_.Next();
    if (ok) {
      values.resize(static_cast<size_t>(stmt_.Columns()));
      for (size_t i = 0; i < values.size(); ++i) values[i] = stmt_.Integer(static_cast<int>(i));
    } else {
      NoteFailure(stmt_.Failure(), failure_);
    }
    stmt_.Rewind();
    return ok;
  }

 private:
  Utf8Statement stmt_;
  DbError& failure_;
};

// A transfer's reference is the amount text as the host sent it, in yuan with
// at most two decimals, so its fen are exact after rounding the product.
const char kTransferFen[] = "CAST(round(CAST(gl AS REAL)*100) AS INTEGER)";

// One day's figures: the rows whose time text starts with the day's date, as
// TimeText writes it ("2024年3月5日"), read from the indexes by time. No UTF-8
// text continues that prefix with a byte 0xFF.
class DayReader {
 public:
  DayReader(SqliteDB& db, DbError& failure)
      : ledger_(db, std::string("SELECT ifnull(sum(CASE WHEN lx=?3 THEN ") + kTransferFen +
                        " END),0),ifnull(sum(CASE WHEN lx=?4 THEN CAST(bd AS INTEGER) END),0),"
                        "ifnull(sum(CASE WHEN lx=?5 THEN -CAST(bd AS INTEGER) END),0),"
                        "ifnull(sum(CASE WHEN lx=?6 THEN CAST(bd AS INTEGER) END),0) FROM jfmx "
                        "WHERE sj>=?1 AND sj<?2",
                failure),
        orders_(db,
                "SELECT count(*),ifnull(sum(状态=?3),0),ifnull(sum(状态=?4),0),ifnull(sum(状态=?5),0) FROM 订单列表 "
                "WHERE 时间>=?1 AND 时间<?2",
                failure) {
    int index = 3;
    for (const char* kind : {kLedgerTransfer, kLedgerCardKey, kLedgerOrderCharge, kLedgerRefund})
      ledger_.Bind(index++, GbkToUtf8Lossy(kind));
    index = 3;
    for (const char* status : {"已完成", "已失败", "进行中"}) orders_.Bind(index++, GbkToUtf8Lossy(status));
  }

  bool Read(const LocalDateTime& date, PeriodFigures& figures) {
    const std::string prefix = GbkToUtf8Lossy(std::to_string(date.year) + "年" + std::to_string(date.month) + "月" +
                                              std::to_string(date.day) + "日");
    std::vector<int64_t> sums, counts;
    for (Statement* s : {&ledger_, &orders_}) {
      s->Bind(1, prefix);
      s->Bind(2, prefix + "\xFF");
    }
    if (!ledger_.Row(sums) || !orders_.Row(counts)) return false;
    figures.transferFen = sums[0];
    figures.cardKeyPoints = sums[1];
    figures.charged = sums[2];
    figures.refunded = sums[3];
    figures.orders = counts[0];
    figures.completed = counts[1];
    figures.failed = counts[2];
    figures.inProgress = counts[3];
    return true;
  }

 private:
  Statement ledger_, orders_;
};

// One figure over all time: the statement's single integer, with ?1 bound.
bool Total(SqliteDB& db, const std::string& gbkSql, const std::string& gbkValue, int64_t& total,
           DbError& failure) {
  Statement s(db, gbkSql, failure);
  if (!gbkValue.empty()) s.Bind(1, GbkToUtf8Lossy(gbkValue));
  std::vector<int64_t> row;
  if (!s.Row(row)) return false;
  total = row[0];
  return true;
}

// All time, kind by kind and status by status, each from its index alone:
// one pass over the whole ledger costs more than these together.
bool ReadAllTime(SqliteDB& db, PeriodFigures& f, DbError& failure) {
  const std::string byKind = "SELECT ifnull(sum(CAST(bd AS INTEGER)),0) FROM jfmx WHERE lx=?1";
  const std::string byStatus = "SELECT count(*) FROM 订单列表 WHERE 状态=?1";
  int64_t charged = 0;
  const bool ok =
      Total(db, std::string("SELECT ifnull(sum(") + kTransferFen + "),0) FROM jfmx WHERE lx=?1", kLedgerTransfer,
            f.transferFen, failure) &&
      Total(db, byKind, kLedgerCardKey, f.cardKeyPoints, failure) &&
      Total(db, byKind, kLedgerOrderCharge, charged, failure) && Total(db, byKind, kLedgerRefund, f.refunded, failure) &&
      Total(db, "SELECT count(*) FROM 订单列表", "", f.orders, failure) &&
      Total(db, byStatus, "已完成", f.completed, failure) && Total(db, byStatus, "已失败", f.failed, failure) &&
      Total(db, byStatus, "进行中", f.inProgress, failure);
  f.charged = -charged;
  return ok;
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
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(fen) : static_cast<uint64_t>(fen);
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / 100);
  const unsigned cents = static_cast<unsigned>(magnitude % 100);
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
  DayReader days(db, figures.failure);
  for (int back = kDays - 1; back >= 0; --back) {
    const LocalDateTime date = DaysBefore(today, back);
    PeriodFigures day;
    if (!days.Read(date, day)) return figures;
    figures.last30DaysIncome.push_back({std::to_string(date.month) + "月" + std::to_string(date.day) + "日", day.transferFen});
    figures.last30Days += day;
    if (back < 7) figures.last7Days += day;
    if (back == 0) figures.today = day;
  }
  if (!ReadAllTime(db, figures.allTime, figures.failure)) return figures;
  // What users hold is counted as chat reads each balance, full-width or
  // past the 32-bit range as well.
  const DbResult registered = RegisterStoredPoints(db);
  if (!registered) {
    NoteFailure(registered.failure, figures.failure);
    return figures;
  }
  std::vector<int64_t> users;
  if (!Statement(db, "SELECT count(*),ifnull(sum(stored_points(jf)),0) FROM yhxx", figures.failure).Row(users))
    return figures;
  figures.users = users[0];
  figures.pointsHeld = users[1];
  figures.read = true;
  return figures;
}

}  // namespace quorvel
