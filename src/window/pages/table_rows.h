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

#include "storage/sql_value.h"
#include "window/controls/controls.h"

namespace quorvel {

class SqliteDB;

// Why the last statement on PluginDb() failed, for a message box: a few words
// of ours for the faults an operator can mend, then SQLite's own reason. Call
// under PluginLock(), right after the failure.
std::string OperatorFailureReason();
std::string OperatorFailureReason(const SqliteDB& db);
// The same from what was taken where the failure happened: whether a database
// was open, SQLite's result code and its words (GBK).
std::string OperatorFailureReason(bool open, int code, const std::string& sqliteText);
// Whether the last statement failed because another program holds the file
// (busy or locked): trying again at once would only wait for it again.
bool HeldByAnotherProgram(const SqliteDB& db);

// Runs the query and appends one list row per result row, numbered from 1,
// with the query's first `columns` columns as texts (NULL as ""). False when
// the query could not run to its end (no connection, missing table, a file
// held by another program); `rows` is then untouched and `error`, when
// given, says why.
bool QueryListRows(const std::string& sql, const SqlParams& params, int columns, ListRows& rows,
                   std::string* error = nullptr);

// A list's rows as read, or why they could not be read.
struct ListRead {
  bool ok = false;
  ListContent rows;
  std::string error;
};
// A whole table's rows, however many: copied aside on disk for the list to
// read as it shows them (a million rows would take hundreds of megabytes of
// the host's memory), or held in memory when no copy can be written.
ListRead ReadListRows(const std::string& sql, const SqlParams& params, int columns);

// A write: "" when done, else why nothing was changed.
using ListWrite = std::function<std::string()>;

// One statement on PluginDb() as a write.
std::string ExecuteWrite(const std::string& sql, const SqlParams& params);

// What a write and the read after it gave.
struct WriteOutcome {
  std::string error;  // the write's; the list is not read after a failure
  ListRead read;
};

// Runs `write` and, when it is done, reads the rows afresh with `read`, in one
// hold of PluginLock(): the rows are exactly what the write left, whatever
// chat does at the same time.
WriteOutcome WriteThenRead(const ListWrite& write, const std::function<ListRead()>& read);

// Shows the outcome on the window's thread: a failed write as `failure` + the
// reason in a message box (the list as it was), else the rows, or a message
// that they could not be read.
void ShowWriteOutcome(Controls& ui, const std::string& list, const std::string& failure, WriteOutcome outcome);

// Both, on the window's thread.
void RefillList(Controls& ui, const std::string& list, const std::string& failure, const ListWrite& write,
                const std::function<ListRead()>& read);

// Shows the rows, or says they could not be read and leaves the list as it is.
void ShowListRead(Controls& ui, const std::string& list, ListRead read);

// From a worker: the window's thread shows the outcome once it runs its posted
// tasks (not at all if the window is gone by then).
void PostWriteOutcome(Controls& ui, const std::string& list, const std::string& failure, WriteOutcome outcome);
void PostListRead(Controls& ui, const std::string& list, ListRead read);

}  // namespace quorvel
