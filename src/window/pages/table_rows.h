#pragma once
// Reading table rows into list rows, and refilling a list after a change.
// Each list's column 0 is the row's position counted from 1; the columns read
// follow it. Every read uses a record set of its own and holds PluginLock()
// while it runs.
//
// A write that fails tells the operator why and leaves the list as it was; a
// list that cannot be read says so instead of looking empty.
#include <functional>
#include <string>

#include "storage/db_error.h"
#include "storage/sql_value.h"
#include "window/controls/controls.h"

namespace quorvel {

// Runs the query and appends one list row per result row, numbered from 1,
// with the query's first `columns` columns as texts (NULL as ""). The failure
// when the query could not run to its end (no connection, missing table, a
// file held by another program); `rows` is then untouched.
DbResult QueryListRows(const std::string& sql, const SqlParams& params, int columns, ListRows& rows);

// A list's rows as read, or why they could not be read.
struct [[nodiscard]] ListRead {
  ListRead() = default;
  // Read as `read` says: the rows, or its failure.
  ListRead(const DbResult& read, ListContent content);

  bool ok = false;
  ListContent rows;
  DbError failure;  // when not ok
};
// A whole table's rows, however many: copied aside on disk for the list to
// read as it shows them (a million rows would take hundreds of megabytes of
// the host's memory), or held in memory when no copy can be written.
ListRead ReadListRows(const std::string& sql, const SqlParams& params, int columns);

// What a write came to: done, or why nothing was changed: the database's
// failure, or a refusal of the page's own, in its words.
struct [[nodiscard]] WriteResult {
  WriteResult() = default;
  WriteResult(DbResult written) : failure(std::move(written.failure)) {}
  static WriteResult Refused(std::string words);

  bool Done() const { return !failure.Failed() && refusal.empty(); }

  DbError failure;
  std::string refusal;  // the whole message the operator is shown
};
using ListWrite = std::function<WriteResult()>;

// What a write and the read after it gave.
struct [[nodiscard]] WriteOutcome {
  WriteResult write;  // the list is not read after a failure
  ListRead read;
};

// Runs `write` and, when it is done, reads the rows afresh with `read`, in one
// hold of PluginLock(): the rows are exactly what the write left, whatever
// chat does at the same time.
WriteOutcome WriteThenRead(const ListWrite& write, const std::function<ListRead()>& read);

// Shows the outcome on the window's thread: a write the database refused as
// `failure` + why in a message box, a refusal of the page's own in its words
// (the list as it was), else the rows, or a message that they could not be
// read.
void ShowWriteOutcome(Controls& ui, const std::string& list, const std::string& failure, WriteOutcome outcome);

// Shows the rows, or says they could not be read and leaves the list as it is.
void ShowListRead(Controls& ui, const std::string& list, ListRead read);

// From a worker: the window's thread shows the outcome once it runs its posted
// tasks (not at all if the window is gone by then).
void PostWriteOutcome(Controls& ui, const std::string& list, const std::string& failure, WriteOutcome outcome);
void PostListRead(Controls& ui, const std::string& list, ListRead read);

}  // namespace quorvel
