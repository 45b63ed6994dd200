/*
 * Carries list rows from the database to a list control, with the reason for a failure travelling
 * beside the rows. Reading and writing take PluginLock() and touch no control; the Show functions
 * do the display, and the Post functions hand results from a worker to them. A write is followed
 * by its read only when it succeeded, so the write's result has to be looked at before the read's.
 */
#include "window/pages/table_rows.h"

#include <iterator>
#include <mutex>
#include <string_view>

#include "storage/database.h"
#include "storage/db_error.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "window/controls/control_names.h"
#include "storage/list_snapshot.h"
#include "window/pages/page_context.h"

namespace quorvel {
namespace {

// What the operator calls each list.
std::string ListName(const std::string& list) {
  // A list missing from this table still gets a usable message through the general word returned
  // below.
  static const std::pair<std::string_view, const char*> kNames[] = {
      {ctl::kUsersList, "用户列表"},   {ctl::kProductsList, "商品列表"}, {ctl::kCardKeysList, "卡密列表"},
      {ctl::kOrdersList, "订单列表"},   {ctl::kLedgerList, "积分明细"},
  };
  for (const auto& [control, name] : kNames)
    if (control == list) return name;
  return "列表";
}

}  // namespace

// On failure the content passed in is dropped and rows stays empty, so ok has to be tested before
// an empty list is taken for an empty table.
ListRead::ListRead(const DbResult& read, ListContent content) : ok(static_cast<bool>(read)), failure(read.failure) {
  if (ok) rows = std::move(content);
}

WriteResult WriteResult::Refused(std::string words) {
  WriteResult refused;
  refused.refusal = std::move(words);
  return refused;
}

DbResult QueryListRows(const std::string& sql, const SqlParams& params, int columns, ListRows& rows) {
  // The lock is recursive because WriteThenRead already holds it when its read callback arrives
  // here on the same thread.
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  SqliteDataset set;
  if (!set.Open(sql, PluginDb(), params)) return set.Failure();
  ListRows found;
  while (set.Next()) {
    ListRow row;
    row.reserve(static_cast<size_t>(columns) + 1);
    // Numbering follows this query's own rows: appended to a list that already holds 5, the first
    // new row is still "1".
    row.push_back(std::to_string(found.size() + 1));
    // Columns are counted from 1; the statement names exactly what the list shows.
    for (int column = 1; column <= columns; ++column) {
      std::string value;
      set.ReadField(column, value);
      row.push_back(std::move(value));
    }
    found.push_back(std::move(row));
  }
  // Rows cut short by an error are not the table: showing them would hide it.
  if (set.Failed()) return set.Failure();
  set.Close();
  rows.insert(rows.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  return {};
}

ListRead ReadListRows(const std::string& sql, const SqlParams& params, int columns) {
  DbError failure;
  if (auto copy = SnapshotListRows(sql, params, columns, failure))
    return ListRead(DbResult(), ListContent(std::move(copy)));
  // A file held by another program would only be waited for again.
  if (failure.kind == DbErrorKind::Busy) return ListRead(failure, {});
  // Any failure other than Busy falls through to a second reading into memory, and the failure
  // reported is then that reading's, not the snapshot's.
  ListRows rows;
  const DbResult read = QueryListRows(sql, params, columns, rows);
  return ListRead(read, std::move(rows));
}

WriteOutcome WriteThenRead(const ListWrite& write, const std::function<ListRead()>& read) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  WriteOutcome outcome;
  outcome.write = write();
  // When the write is not done, read keeps its default: ok false with no rows.
  if (outcome.write.Done()) outcome.read = read();
  return outcome;
}

void ShowListRead(Controls& ui, const std::string& list, ListRead read) {
  if (read.ok) {
    ui.SetRows(list, std::move(read.rows));
    return;
  }
  ui.ShowMessage(kNoticeTitle, "读取数据库失败，" + ListName(list) + "未更新：" + DbErrorOperatorText(read.failure),
                 MessageButtons::Ok);
}

void ShowWriteOutcome(Controls& ui, const std::string& list, const std::string& failure, WriteOutcome outcome) {
  const WriteResult& write = outcome.write;
  // Both early returns matter: after a failed or refused write the unread default would otherwise
  // be announced as a database read failure.
  if (write.failure.Failed()) {
    ui.ShowMessage(kNoticeTitle, failure + DbErrorOperatorText(write.failure), MessageButtons::Ok);
    return;
  }
  if (!write.refusal.empty()) {
    ui.ShowMessage(kNoticeTitle, write.refusal, MessageButtons::Ok);
    return;
  }
  ShowListRead(ui, list, std::move(outcome.read));
}

void PostWriteOutcome(Controls& ui, const std::string& list, const std::string& failure, WriteOutcome outcome) {
  // The texts are captured by value because the task may run after the caller has returned; ui is
  // held by reference and has to exist when it runs. The lambda is mutable so that the outcome can
  // be moved on instead of copied.
  ui.Post([&ui, list, failure, outcome = std::move(outcome)]() mutable {
    ShowWriteOutcome(ui, list, failure, std::move(outcome));
  });
}

void PostListRead(Controls& ui, const std::string& list, ListRead read) {
  ui.Post([&ui, list, read = std::move(read)]() mutable { ShowListRead(ui, list, std::move(read)); });
}

}  // namespace quorvel
