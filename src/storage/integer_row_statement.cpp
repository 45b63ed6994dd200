/*
 * Runs statements that yield one row of integers, gathering failures in a record the caller owns,
 * which must outlive the statement object.
 */
#include "storage/integer_row_statement.h"

#include "platform/code_page.h"

namespace quorvel {

// An error of kind None leaves the record open for a later real failure.
void NoteFirstFailure(const DbError& error, DbError& failure) {
  if (!failure.Failed()) failure = error;
}

IntegerRowStatement::IntegerRowStatement(SqliteDB& db, const std::string& gbkSql, DbError& failure)
    : stmt_(db, gbkSql), failure_(failure) {
  if (!stmt_.Ok()) NoteFirstFailure(stmt_.Failure(), failure_);
}

void IntegerRowStatement::BindDay(const LocalDateTime& date) {
  // Midnight's time text is the date alone.
  const std::string prefix = GbkToUtf8Lossy(TimeText(LocalDateTime{date.year, date.month, date.day}));
  // The closing 日 keeps days apart: 3月11日 sorts below the lower bound of 3月1日.
  Bind(1, prefix);
  Bind(2, prefix + "\xFF");
}

bool IntegerRowStatement::Row(std::vector<int64_t>& values) {
  const bool ok = stmt_.Next();
  if (ok) {
    values.resize(static_cast<size_t>(stmt_.Columns()));
    for (size_t i = 0; i < values.size(); ++i) values[i] = stmt_.Integer(static_cast<int>(i));
  } else {
    NoteFirstFailure(stmt_.Failure(), failure_);
  }
  // Rewound on both paths, but only after the values or the failure have been taken.
  stmt_.Rewind();
  return ok;
}

bool ReadTotal(SqliteDB& db, const std::string& gbkSql, const std::string& gbkValue, int64_t& total,
               DbError& failure) {
  IntegerRowStatement s(db, gbkSql, failure);
  if (!gbkValue.empty()) s.Bind(1, GbkToUtf8Lossy(gbkValue));
  std::vector<int64_t> row;
  if (!s.Row(row)) return false;
  // Written only on success; a failed read leaves the caller's total untouched.
  total = row[0];
  return true;
}

}  // namespace quorvel
