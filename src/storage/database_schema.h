#pragma once
// A database file opened with the schema its tables' owners give: a new file
// gets the whole of it in one transaction, an existing one is brought up to
// date step by step. Storage runs the statements and steps; the tables are
// their owners'.
#include <functional>
#include <string>
#include <vector>

#include "storage/db_error.h"
#include "storage/sqlite_dataset.h"

namespace quorvel {

class SqliteDB;

// One step that brings an existing file up to date (an index or a table it
// lacks, a table filled from another): done when the file needs nothing more
// of it, else the failure of the statement that failed. A step does nothing
// to a file that already has what it adds, so every open runs it again.
using SchemaUpgrade = std::function<DbResult(SqliteDB& db)>;

struct DatabaseSchema {
  std::vector<std::string> create;      // a new file's statements (GBK), in order
  std::vector<SchemaUpgrade> upgrades;  // an existing file's steps, in order

  // Another owner's schema after this one's.
  DatabaseSchema& operator+=(const DatabaseSchema& other);
};

// Whether the file holds the table; Failed when that cannot be read.
Lookup FindTable(SqliteDB& db, const std::string& name);

// The statements, in order, when the file holds the table: an index or a
// companion of a table that a foreign file lacks is not ours to add.
SchemaUpgrade WhenTableExists(std::string table, std::vector<std::string> statements);

// A table of sums that triggers on another table keep up to date (the
// figures' daily totals): what makes it, and how it is counted from the rows
// it sums. Its owner gives the SQL; storage runs the steps.
struct SummaryTable {
  std::string source;                 // the table whose rows it sums
  std::string table;                  // the summary itself
  std::vector<std::string> triggers;  // the names of its triggers on `source`
  std::vector<std::string> create;    // the summary's and its triggers' statements, as a new file gets them
  // Empties the summary and counts every row of `source` into it; run in a
  // transaction, after `create`.
  std::function<DbResult(SqliteDB& db)> fill;
  std::vector<std::string> replacedIndexes;  // indexes the summary serves instead, dropped when it is added
};

// An existing file's step: a source without its whole summary (the table and
// every trigger) gets it in one transaction, triggers left from before made
// again as they are now, counted from its rows, and the indexes it replaces
// dropped; the file is whole either way. A file without the source, or with
// the whole summary, is left as it is.
DbResult AddSummary(SqliteDB& db, const SummaryTable& summary);

// The summary counted again from its rows, in one transaction.
DbResult RecountSummary(SqliteDB& db, const SummaryTable& summary);

struct [[nodiscard]] DatabaseOpened {
  enum class Outcome {
    Created,      // a new file, with the whole schema
    Opened,       // an existing file, up to date
    NotOpened,    // no file could be opened or made there: nothing is open
    NotCreated,   // a new file's schema could not be written: nothing is open and no file is left
    NotUpToDate,  // an existing file is open as it is; a step failed (the others still ran)
  } outcome = Outcome::NotOpened;
  DbError failure;  // all but Created and Opened: the first failure, taken where it failed

  // Open with its whole schema.
  explicit operator bool() const { return outcome == Outcome::Created || outcome == Outcome::Opened; }
};

// Runs every upgrade step on the database open on `db`, whatever the others
// came to: one that fails leaves the file as usable as it was. Done, or the
// first failure.
DbResult Upgrade(SqliteDB& db, const DatabaseSchema& schema);

// Opens `db` on the file at `path` (GBK). An existing file is used as it is,
// whatever it holds, and gets every upgrade step. A missing one is made with
// every statement of `create` in one transaction: when one of them fails, none
// is kept and the file just made is removed, so the next open makes it whole
// instead of finding an empty file it must leave alone.
DatabaseOpened OpenWithSchema(SqliteDB& db, const std::string& path, const DatabaseSchema& schema);

}  // namespace quorvel
