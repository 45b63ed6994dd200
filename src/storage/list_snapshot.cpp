#include "storage/list_snapshot.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/never_destroyed.h"
#include "storage/database.h"
#include "storage/db_error.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"

namespace quorvel {
namespace {

constexpr char kTablePrefix[] = "quorvel_list_";

// A copy whose list is gone, to be dropped when the plug-in lock is free.
struct Released {
  std::string table;
  uint64_t generation;
};

// Kept to the very end: a list may let go of its copy late.
std::mutex& ReleasedMutex() {
  static NeverDestroyed<std::mutex> mutex;
  return mutex.Get();
}

std::vector<Released>& ReleasedTables() {
  static NeverDestroyed<std::vector<Released>> tables;
  return tables.Get();
}

// Under PluginLock(). A copy made on an earlier connection went with it.
void Drop(const Released& copy) {
  SqliteDB& db = PluginDb();
  // A copy that cannot be dropped now goes with its connection.
  if (db.IsOpen() && db.Generation() == copy.generation) {
    const TempDatabaseWork temp(db, false);
    static_cast<void>(db.Execute("DROP TABLE IF EXISTS temp." + copy.table));
  }
}

void DropReleased() {
  std::vector<Released> tables;
  {
    std::lock_guard<std::mutex> lock(ReleasedMutex());
    tables.swap(ReleasedTables());
  }
  for (const Released& copy : tables) Drop(copy);
}

class SnapshotRows : public ListRowSource {
 public:
  SnapshotRows(std::string table, size_t count, int columns, uint64_t generation)
      : table_(std::move(table)), count_(count), columns_(columns), generation_(generation) {}

  // The list may go on any thread, some of which hold other locks: the table
  // is dropped now only when the plug-in lock is free at once, else later.
  ~SnapshotRows() override {
    std::unique_lock<std::recursive_mutex> lock(PluginLock(), std::try_to_lock);
    if (lock.owns_lock()) {
      Drop({table_, generation_});
      return;
    }
    std::lock_guard<std::mutex> released(ReleasedMutex());
    ReleasedTables().push_back({table_, generation_});
  }

  size_t Count() const override { return count_; }

  bool Fetch(size_t first, size_t count, ListRows& rows) const override {
    if (count == 0) return true;
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    SqliteDB& db = PluginDb();
    if (!db.IsOpen() || db.Generation() != generation_) return false;
    const TempDatabaseWork temp(db, false);
    SqliteDataset set;
    if (!set.Open("SELECT rowid,* FROM temp." + table_ + " WHERE rowid>=? AND rowid<? ORDER BY rowid", db,
                  {static_cast<int64_t>(first + 1), static_cast<int64_t>(first + count + 1)}))
      return false;
    ListRows block;
    block.reserve(count);
    while (set.Next()) {
      ListRow row(static_cast<size_t>(columns_) + 1);
      // Columns are counted from 1: the position, then the texts.
      for (int column = 1; column <= columns_ + 1; ++column) set.ReadField(column, row[static_cast<size_t>(column - 1)]);
      block.push_back(std::move(row));
    }
    if (set.Failed() || block.size() != count) return false;
    rows.insert(rows.end(), std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
    return true;
  }

 private:
  std::string table_;
  size_t count_;
  int columns_;
  uint64_t generation_;
};

}  // namespace

std::shared_ptr<const ListRowSource> SnapshotListRows(const std::string& select, const SqlParams& params, int columns,
                                                      DbError& failure) {
  static std::atomic<uint64_t> made{0};
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  SqliteDB& db = PluginDb();
  auto failed = [&](DbError why) {
    failure = std::move(why);
    return nullptr;
  };
  if (!db.IsOpen()) return failed(NotOpenError());
  if (columns < 1) return failed(UnexplainedError());
  DropReleased();
  // The copy is filled from the shop's tables: only that read tells of tovu.db.
  const TempDatabaseWork temp(db, true);
  const std::string table = kTablePrefix + std::to_string(++made);
  std::string definition;
  for (int column = 1; column <= columns; ++column)
    definition += (column > 1 ? ",c" : "c") + std::to_string(column);
  const DbResult created = db.Execute("CREATE TEMP TABLE " + table + "(" + definition + ")");
  if (!created) return failed(created.failure);
  // Inserted in the query's order into an empty table: row N has rowid N.
  DbResult copied = db.Execute("INSERT INTO temp." + table + " " + select, params);
  int64_t rows = 0;
  if (copied) {
    SqliteDataset count;
    if (!count.Open("SELECT ifnull(max(rowid),0) FROM temp." + table, db) || !count.Next() ||
        !count.ReadField(1, rows))
      copied = count.Failed() ? count.Failure() : UnexplainedError();
  }
  if (!copied) {
    static_cast<void>(db.Execute("DROP TABLE IF EXISTS temp." + table));  // what is left goes with the connection
    return failed(copied.failure);
  }
  return std::make_shared<SnapshotRows>(table, static_cast<size_t>(rows), columns, db.Generation());
}

int SnapshotTablesLeft() {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  SqliteDataset set;
  int64_t count = 0;
  if (!set.Open(std::string("SELECT count(*) FROM temp.sqlite_master WHERE type='table' AND name LIKE '") +
                    kTablePrefix + "%'",
                PluginDb()) ||
      !set.Next() || !set.ReadField(1, count))
    return -1;
  return static_cast<int>(count);
}

}  // namespace quorvel
