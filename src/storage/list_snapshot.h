#pragma once
// A long list's rows kept on disk instead of in memory: what a query gave,
// copied into a table of the connection's temporary database (a file SQLite
// removes when the connection closes), one row per position. The list reads
// the few rows it shows; the copy stays what the list was filled with,
// whatever chat changes later, until the list is filled again.
#include <memory>
#include <string>

#include "storage/db_error.h"
#include "storage/list_rows.h"
#include "storage/sql_value.h"

namespace quorvel {

// The rows of `select` (exactly `columns` columns, in its order) as a list's
// source, each numbered from 1 in column 0 before its texts. Null when the
// copy could not be made (nothing is left behind); `failure` then says why
// (kind Busy: the file is held by another program, and reading the rows
// straight away would wait for it again).
std::shared_ptr<const ListRowSource> SnapshotListRows(const std::string& select, const SqlParams& params, int columns,
                                                      DbError& failure);

// How many copies exist now (tests: none is left behind).
int SnapshotTablesLeft();

}  // namespace quorvel
