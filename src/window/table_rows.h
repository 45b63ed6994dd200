#pragma once
// Reading table rows into list rows, and refilling a list after a change.
// Each list's column 0 is the row's position counted from 1; the columns read
// follow it. Every read uses a record set of its own and holds PluginLock()
// while it runs.
#include <functional>
#include <string>

#include "storage/sql_value.h"
#include "window/controls.h"

namespace quorvel {

// Runs the query and appends one list row per result row, numbered from 1,
// with the query's first `columns` columns as texts (NULL as ""). False when
// the query could not be prepared (no connection, missing table); `rows` is
// then untouched.
bool QueryListRows(const std::string& sql, const SqlParams& params, int columns, ListRows& rows);

// Runs `write`, then reads the rows afresh with `read`, in one hold of
// PluginLock(): the rows are exactly what the write left, whatever chat does
// at the same time.
ListRows WriteThenRead(const std::function<void()>& write, const std::function<ListRows()>& read);

// The same on the window's thread, and the list shows the rows at once.
void RefillList(Controls& ui, const std::string& list, const std::function<void()>& write,
                const std::function<ListRows()>& read);

// From a worker: the list shows the rows once the window's thread runs its
// posted tasks (not at all if the window is gone by then).
void PostRows(Controls& ui, const std::string& list, ListRows rows);

}  // namespace quorvel
