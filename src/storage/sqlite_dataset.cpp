#include "storage/sqlite_dataset.h"

#include <sqlite3.h>

#include "storage/sqlite_access.h"

namespace quorvel {

namespace {

constexpr size_t kKeptRows = 16;

}  // namespace

SqliteDataset::SqliteDataset() = default;

SqliteDataset::~SqliteDataset() { Close(); }

bool SqliteDataset::Open(const std::string& sql, SqliteDB& db, const SqlParams& params) {
  // Without text or connection the record set stays as it was, but for why.
  if (!db.IsOpen() || sql.empty()) {
    failure_ = db.IsOpen() ? UnexplainedError() : NotOpenError();
    return false;
  }
  DbError failure;
  std::string utf8;
  CachedStatement stmt;
  if (!ToUtf8(sql, utf8)) {
    failure = UnexplainedError();
  } else if (!(stmt = SqliteAccess::Prepare(db, utf8))) {
    failure = FailureOf(db.Handle());
    SqliteAccess::NoteOutcome(db, nullptr, failure);  // the schema could not be read
  } else if (sqlite3_bind_parameter_count(stmt.Get()) != static_cast<int>(params.size())) {
    failure = UnexplainedError();
  } else if (!BindParams(stmt.Get(), params)) {
    failure = FailureOf(db.Handle());
  }
  Close();
  if (failure.Failed()) {
    failure_ = std::move(failure);
    return false;
  }
  owner_ = &db;
  db_ = db.Handle();
  stmt_ = std::move(stmt);
  SqliteAccess::Attach(db, this);
  return true;
}

bool SqliteDataset::First() {
  if (!stmt_) return false;
  DropKept();
  sqlite3_reset(stmt_.Get());
  const int columns = sqlite3_column_count(stmt_.Get());
  int count = 0;
  bool keep = true;
  int rc;
  while ((rc = sqlite3_step(stmt_.Get())) == SQLITE_ROW) {
    ++count;
    keep = keep && count <= static_cast<int>(kKeptRows);
    if (!keep) continue;
    std::vector<sqlite3_value*> row;
    for (int i = 0; i < columns && keep; ++i) {
      sqlite3_value* value = sqlite3_value_dup(sqlite3_column_value(stmt_.Get(), i));
      keep = value != nullptr;
      if (value) row.push_back(value);
    }
    kept_.push_back(std::move(row));  // DropKept frees it even when incomplete
  }
  // Taken before the reset, which would report the failure once more.
  failure_ = rc == SQLITE_DONE ? DbError() : FailureOf(db_);
  if (owner_) SqliteAccess::NoteOutcome(*owner_, stmt_.Get(), failure_);
  sqlite3_reset(stmt_.Get());
  if (rc != SQLITE_DONE || !keep) DropKept();
  if (failure_.Failed()) return false;
  fromKept_ = keep;
  keptChanges_ = sqlite3_total_changes64(db_);
  count_ = count;
  beforeFirst_ = true;
  atEnd_ = count == 0;
  onRow_ = false;
  return true;
}

bool SqliteDataset::Next() {
  if (!stmt_) return false;
  beforeFirst_ = false;
  // Stepping a finished statement would start the query over.
  if (atEnd_) {
    onRow_ = false;
    return false;
  }
  // A change before the first row is delivered: run the query afresh, as
  // stepping the rewound statement would.
  if (fromKept_ && nextKept_ == 0 && sqlite3_total_changes64(db_) != keptChanges_) DropKept();
  if (fromKept_) {
    onRow_ = nextKept_ < kept_.size();
    if (onRow_) {
      ++nextKept_;
    } else {
      atEnd_ = true;
    }
    return onRow_;
  }
  const int rc = sqlite3_step(stmt_.Get());
  onRow_ = rc == SQLITE_ROW;
  if (!onRow_) atEnd_ = true;  // the end, or an error that ends the rows as well
  failure_ = onRow_ || rc == SQLITE_DONE ? DbError() : FailureOf(db_);
  if (owner_) SqliteAccess::NoteOutcome(*owner_, stmt_.Get(), failure_);
  return onRow_;
}

Lookup SqliteDataset::NextRow() {
  if (Next()) return Lookup::Found;
  if (failure_.Failed()) return Lookup(failure_);
  if (stmt_) return Lookup::Missing;
  return Lookup(NotOpenError());  // its connection closed since
}

int SqliteDataset::Count() const { return count_; }

void SqliteDataset::DropKept() {
  for (auto& row : kept_)
    for (sqlite3_value* value : row) sqlite3_value_free(value);
  kept_.clear();
  fromKept_ = false;
  nextKept_ = 0;
}

bool SqliteDataset::Close() {
  if (owner_) SqliteAccess::Detach(*owner_, this);
  Reset();
  return true;
}

void SqliteDataset::DetachFromDb() { Reset(); }

void SqliteDataset::Reset() {
  DropKept();
  stmt_.Reset();
  owner_ = nullptr;
  db_ = nullptr;
  count_ = 0;
  beforeFirst_ = atEnd_ = onRow_ = false;
  failure_ = DbError();
}

int SqliteDataset::ResolveColumn(const Column& column) const {
  if (!stmt_) return -1;
  int count = sqlite3_column_count(stmt_.Get());
  if (!column.ByName()) {
    int64_t number = column.Number();
    return number >= 1 && number <= count ? static_cast<int>(number - 1) : -1;
  }
  if (column.Name().empty()) return -1;
  std::string wanted;
  if (!ToUtf8(column.Name(), wanted)) return -1;
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt_.Get(), i);
    if (name && EqualIgnoringAsciiCase(wanted, name)) return i;
  }
  return -1;
}

template <typename T>
bool SqliteDataset::ReadFieldAs(const Column& column, T& value) {
  // The statement's own row, not the connection's last result code: another
  // statement run between Next and here must not make the row unreadable.
  if (!onRow_) return false;
  int index = ResolveColumn(column);
  if (index < 0) return false;
  if (fromKept_) {
    const auto& row = kept_[nextKept_ - 1];
    if (static_cast<size_t>(index) >= row.size()) return false;
    ReadValue(row[static_cast<size_t>(index)], value);
  } else {
    ReadColumn(stmt_.Get(), index, value);
  }
  return true;
}

bool SqliteDataset::ReadField(const Column& column, std::string& value) { return ReadFieldAs(column, value); }
bool SqliteDataset::ReadField(const Column& column, int32_t& value) { return ReadFieldAs(column, value); }
bool SqliteDataset::ReadField(const Column& column, int64_t& value) { return ReadFieldAs(column, value); }
bool SqliteDataset::ReadField(const Column& column, double& value) { return ReadFieldAs(column, value); }
bool SqliteDataset::ReadField(const Column& column, Blob& value) { return ReadFieldAs(column, value); }

}  // namespace quorvel
