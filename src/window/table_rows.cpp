/*
 * Moves query results into list controls. QueryListRows builds numbered rows, WriteThenRead puts a
 * change and the read after it under one lock, and RefillList and PostRows hand rows to a list,
 * directly or through the window's task queue.
 */
#include "window/table_rows.h"

#include <iterator>
#include <mutex>

#include "storage/database.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"

namespace quorvel {

bool QueryListRows(const std::string& sql, const SqlParams& params, int columns, ListRows& rows) {
  // The lock is recursive, so a `read` run by WriteThenRead can take it again on the same thread.
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  SqliteDataset set;
  if (!set.Open(sql, PluginDb(), params)) return false;
  ListRows found;
  while (set.Next()) {
    ListRow row;
    row.reserve(static_cast<size_t>(columns) + 1);
    row.push_back(std::to_string(found.size() + 1));
    // Columns are counted from 1; the statement names exactly what the list shows.
    for (int column = 1; column <= columns; ++column) {
      std::string value;
      set.ReadField(column, value);
      row.push_back(std::move(value));
    }
    found.push_back(std::move(row));
  }
  set.Close();
  rows.insert(rows.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  return true;
}

ListRows WriteThenRead(const std::function<void()>& write, const std::function<ListRows()>& read) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  write();
  return read();
}

void RefillList(Controls& ui, const std::string& list, const std::function<void()>& write,
                const std::function<ListRows()>& read) {
  // The lock is released when WriteThenRead returns, so the list is filled without holding it.
  ui.SetRows(list, WriteThenRead(write, read));
}

void PostRows(Controls& ui, const std::string& list, ListRows rows) {
  // The task owns its copy of the name and the rows, but holds `ui` by reference.
  ui.Post([&ui, list, rows = std::move(rows)]() mutable { ui.SetRows(list, std::move(rows)); });
}

}  // namespace quorvel
