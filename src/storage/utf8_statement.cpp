/*
 * Takes one cached statement from prepare through binds and steps to column reads. The first
 * failure stays in failure_ and ends the run: Next then returns false, and Rewind does not clear
 * it. Columns are read only while onRow_ holds.
 */
#include "storage/utf8_statement.h"

#include <sqlite3.h>

#include "storage/sqlite_access.h"
#include "storage/sqlite_db.h"

namespace quorvel {

Utf8Statement::Utf8Statement(SqliteDB& db, const std::string& sql) : db_(db) {
  std::string utf8;
  if (db.IsOpen() && ToUtf8(sql, utf8)) stmt_ = SqliteAccess::Prepare(db, utf8);
  if (!stmt_) {
    Fail();
    if (db.IsOpen()) SqliteAccess::NoteOutcome(db, nullptr, failure_);
  }
}

// A statement SQLite did not refuse (more than one, or a text that does not
// convert) still fails: it never says nothing.
void Utf8Statement::Fail() {
  if (!failure_.Failed()) failure_ = FailureOf(db_.Handle());
}

bool Utf8Statement::BindText(int index, std::string_view utf8) {
  if (!stmt_) return false;
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call; index
  // counts from 1.
  if (sqlite3_bind_text64(stmt_.Get(), index, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK)
    return true;
  Fail();
  return false;
}

bool Utf8Statement::Next() {
  onRow_ = false;
  if (!Ok()) return false;
  const int rc = sqlite3_step(stmt_.Get());
  onRow_ = rc == SQLITE_ROW;
  if (!onRow_ && rc != SQLITE_DONE) Fail();
  SqliteAccess::NoteOutcome(db_, stmt_.Get(), onRow_ || rc == SQLITE_DONE ? DbError() : failure_);
  return onRow_;
}

void Utf8Statement::Rewind() {
  onRow_ = false;
  // SQLite refuses a bind on a statement in mid-run, so this reset comes before binding again.
  if (stmt_) sqlite3_reset(stmt_.Get());
}

int Utf8Statement::Columns() const { return stmt_ ? sqlite3_column_count(stmt_.Get()) : 0; }

std::string_view Utf8Statement::Text(int column) const {
  if (!onRow_) return {};
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.Get(), column));
  // The length is asked after the text, since sqlite3_column_text may convert the value and change
  // its byte count.
  return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt_.Get(), column)))
              : std::string_view();
}

bool Utf8Statement::IsText(int column) const {
  return onRow_ && sqlite3_column_type(stmt_.Get(), column) == SQLITE_TEXT;
}

int64_t Utf8Statement::Integer(int column) const {
  return onRow_ ? sqlite3_column_int64(stmt_.Get(), column) : 0;
}

}  // namespace quorvel
