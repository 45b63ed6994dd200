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
  static const std::pair<std::string_view, const char*> kNames[] = {
      {ctl::kUsersList, "用户列表"},   {ctl::kProductsList, "商品列表"}, {ctl::kCardKeysList, "卡密列表"},
      {ctl::kOrdersList, "订单列表"},   {ctl::kLedgerList, "积分明细"},
  };
  for (const auto& [control, name] : kNames)
    if (control == list) return name;
  return "列表";
}

}  // namespace

std::string OperatorFailureReason() { return OperatorFailureReason(PluginDb()); }

std::string OperatorFailureReason(const SqliteDB& db) { return DbErrorOperatorText(db.LastError()); }

std::string OperatorFailureReason(bool open, int code, const std::string& sqliteText) {
  return DbErrorOperatorText(open ? MakeDbError(code, sqliteText) : NotOpenError());
}

bool HeldByAnotherProgram(const SqliteDB& db) { return db.LastError().kind == DbErrorKind::Busy; }

bool QueryListRows(const std::string& sql, const SqlParams& params, int columns, ListRows& rows, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  SqliteDataset set;
  if (!set.Open(sql, PluginDb(), params)) {
    if (error) *error = OperatorFailureReason();
    return false;
  }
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
  // Rows cut short by an error are not the table: showing them would hide it.
  if (set.Failed()) {
    if (error) *error = OperatorFailureReason();
    return false;
  }
  set.Close();
  rows.insert(rows.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  return true;
}

ListRead ReadListRows(const std::string& sql, const SqlParams& params, int columns) {
  ListRead read;
  DbError failure;
  if (auto copy = SnapshotListRows(sql, params, columns, failure)) {
    read.ok = true;
    read.rows = ListContent(std::move(copy));
    return read;
  }
  read.error = DbErrorOperatorText(failure);
  // A file held by another program would only be waited for again.
  if (failure.kind == DbErrorKind::Busy) return read;
  ListRows rows;
  read.ok = QueryListRows(sql, params, columns, rows, &read.error);
  read.rows = std::move(rows);
  return read;
}

std::string ExecuteWrite(const std::string& sql, const SqlParams& params) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  return PluginDb().Execute(sql, params) ? "" : OperatorFailureReason();
}

WriteOutcome WriteThenRead(const ListWrite& write, const std::function<ListRead()>& read) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  WriteOutcome outcome;
  outcome.error = write();
  if (outcome.error.empty()) outcome.read = read();
  return outcome;
}

void ShowListRead(Controls& ui, const std::string& list, ListRead read) {
  if (read.ok) {
    ui.SetRows(list, std::move(read.rows));
    return;
  }
  ui.ShowMessage(kNoticeTitle, "读取数据库失败，" + ListName(list) + "未更新：" + read.error, MessageButtons::Ok);
}

void ShowWriteOutcome(Controls& ui, const std::string& list, const std::string& failure, WriteOutcome outcome) {
  if (!outcome.error.empty()) {
    ui.ShowMessage(kNoticeTitle, failure + outcome.error, MessageButtons::Ok);
    return;
  }
  ShowListRead(ui, list, std::move(outcome.read));
}

void RefillList(Controls& ui, const std::string& list, const std::string& failure, const ListWrite& write,
                const std::function<ListRead()>& read) {
  ShowWriteOutcome(ui, list, failure, WriteThenRead(write, read));
}

void PostWriteOutcome(Controls& ui, const std::string& list, const std::string& failure, WriteOutcome outcome) {
  ui.Post([&ui, list, failure, outcome = std::move(outcome)]() mutable {
    ShowWriteOutcome(ui, list, failure, std::move(outcome));
  });
}

void PostListRead(Controls& ui, const std::string& list, ListRead read) {
  ui.Post([&ui, list, read = std::move(read)]() mutable { ShowListRead(ui, list, std::move(read)); });
}

}  // namespace quorvel
