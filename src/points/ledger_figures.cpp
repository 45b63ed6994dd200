/*
 * Sums the jfrhz daily totals by ledger kind, and takes the users' holdings from yhxx itself.
 * LedgerDayReader binds the four kinds once at construction, so Read changes only the day;
 * ReadLedgerAllTime runs a separate sum for each kind.
 */
#include "points/ledger_figures.h"

#include <string>
#include <vector>

#include "platform/code_page.h"
#include "points/points_book.h"
#include "points/stored_points.h"
#include "storage/sqlite_db.h"

namespace quorvel {
LedgerDayReader::LedgerDayReader(SqliteDB& db, DbError& failure)
    : sums_(db,
            "SELECT ifnull(sum(CASE WHEN lx=?3 THEN fen END),0),ifnull(sum(CASE WHEN lx=?4 THEN bd END),0),"
            "ifnull(sum(CASE WHEN lx=?5 THEN -bd END),0),ifnull(sum(CASE WHEN lx=?6 THEN bd END),0) FROM jfrhz "
            "WHERE rq>=?1 AND rq<?2",
            failure) {
  // ?1 and ?2 are the day's bounds, set by Read. The order of the kinds must match ?3 to ?6 in the
  // SQL, and through them sums[0] to sums[3].
  int index = 3;
  for (const char* kind : {kLedgerTransfer, kLedgerCardKey, kLedgerOrderCharge, kLedgerRefund})
    sums_.Bind(index++, GbkToUtf8Lossy(kind));
}

bool LedgerDayReader::Read(const LocalDateTime& date, LedgerFigures& figures) {
  sums_.BindDay(date);
  std::vector<int64_t> sums;
  if (!sums_.Row(sums)) return false;
  figures.transferFen = sums[0];
  figures.cardKeyPoints = sums[1];
  figures.charged = sums[2];
  figures.refunded = sums[3];
  return true;
}

bool ReadLedgerAllTime(SqliteDB& db, LedgerFigures& f, DbError& failure) {
  const std::string byKind = "SELECT ifnull(sum(bd),0) FROM jfrhz WHERE lx=?1";
  int64_t charged = 0;
  // Stops at the first failing read; figures read before it stay written, so the caller must heed
  // the result.
  const bool ok = ReadTotal(db, "SELECT ifnull(sum(fen),0) FROM jfrhz WHERE lx=?1", kLedgerTransfer, f.transferFen,
                            failure) &&
                  ReadTotal(db, byKind, kLedgerCardKey, f.cardKeyPoints, failure) &&
                  ReadTotal(db, byKind, kLedgerOrderCharge, charged, failure) &&
                  ReadTotal(db, byKind, kLedgerRefund, f.refunded, failure);
  // Charges are stored as negative changes: a sum of -30 becomes 30 charged.
  f.charged = -charged;
  return ok;
}

bool ReadPointsHeld(SqliteDB& db, int64_t& users, int64_t& pointsHeld, DbError& failure) {
  // Must come before the statement below: SQLite refuses to prepare a query that names an
  // unregistered function.
  const DbResult registered = RegisterStoredPoints(db);
  if (!registered) {
    NoteFirstFailure(registered.failure, failure);
    return false;
  }
  std::vector<int64_t> row;
  if (!IntegerRowStatement(db, "SELECT count(*),ifnull(sum(stored_points(jf)),0) FROM yhxx", failure).Row(row))
    return false;
  users = row[0];
  pointsHeld = row[1];
  return true;
}

}  // namespace quorvel
