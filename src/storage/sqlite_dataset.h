#pragma once
// A forward-only record set over one SQL query.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "storage/cached_statement.h"
#include "storage/db_error.h"
#include "storage/sql_value.h"
#include "storage/sqlite_db.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace quorvel {

// What a lookup of one row came to: the row, no such row, or a file that
// could not be read (busy past the wait, an I/O error, no database), with the
// failure taken where the read failed.
struct [[nodiscard]] Lookup {
  enum class Outcome { Found, Missing, Failed };
  static constexpr Outcome Found = Outcome::Found;
  static constexpr Outcome Missing = Outcome::Missing;
  static constexpr Outcome Failed = Outcome::Failed;

  // Found or Missing; a Failed made so holds UnexplainedError.
  Lookup(Outcome o) : outcome(o), failure(o == Failed ? UnexplainedError() : DbError()) {}
  explicit Lookup(DbError f) : outcome(Failed), failure(std::move(f)) {}

  // Compared and switched on as its outcome.
  operator Outcome() const { return outcome; }

  Outcome outcome;
  DbError failure;  // Failed: why
};

class SqliteDataset : private SqliteClient {
 public:
  SqliteDataset();
  ~SqliteDataset() override;
  SqliteDataset(const SqliteDataset&) = delete;
  SqliteDataset& operator=(const SqliteDataset&) = delete;

  // Prepares the statement (nothing runs yet), binding the "?" parameters.
  bool Open(const std::string& sql, SqliteDB& db, const SqlParams& params = {});
  // Counts the rows; the next Next() delivers the first row.
  bool First();
  bool Next();
  int Count() const;
  bool Close();
  // Whether Open, First or the rows ended in an error (a busy or unreadable
  // file) rather than at the last row: a lookup that failed is not a row that
  // is missing.
  bool Failed() const { return failure_.Failed(); }
  // Why, taken at the call that failed; kind None otherwise.
  const DbError& Failure() const { return failure_; }
  // Next() told apart: a row, the end of the rows, or an error.
  Lookup NextRow();

  bool ReadField(const Column& column, std::string& value);
  bool ReadField(const Column& column, int32_t& value);
  bool ReadField(const Column& column, int64_t& value);
  bool ReadField(const Column& column, double& value);
  bool ReadField(const Column& column, Blob& value);

 private:
  int ResolveColumn(const Column& column) const;  // 0-based, -1 when none
  void DetachFromDb() override;
  template <typename T>
  bool ReadFieldAs(const Column& column, T& value);

  void DropKept();
  void Reset();  // back to the unbound record set

  SqliteDB* owner_ = nullptr;
  sqlite3* db_ = nullptr;
  CachedStatement stmt_;
  int count_ = 0;
  bool beforeFirst_ = false;
  bool atEnd_ = false;
  bool onRow_ = false;
  DbError failure_;
  // A small result is kept while First counts it, so Next need not run the
  // query again (a card-key lookup is one row).
  std::vector<std::vector<sqlite3_value*>> kept_;
  bool fromKept_ = false;     // Next delivers the kept rows
  size_t nextKept_ = 0;       // how many of them Next has delivered
  int64_t keptChanges_ = 0;   // the connection's total changes when they were kept
};

}  // namespace quorvel
