/*
 * Builds the queries that list and search yhxx, and counts a day's new users from jfmx. The list
 * functions only return SQL with its values, while FindUsers and CountNewUsers run theirs at once
 * on PluginDb(). Search text is passed as a bound value.
 */
#include "points/users.h"

#include <mutex>

#include "points/points_book.h"
#include "storage/database.h"
#include "storage/integer_row_statement.h"
#include "storage/like_pattern.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "platform/code_page.h"

namespace quorvel {

ListQuery UsersList() { return {"SELECT wxid,name,jf,zt FROM yhxx ORDER BY rowid", {}, 4}; }

ListQuery UsersSearch(const std::string& part, size_t limit) {
  return {"SELECT wxid,name,jf,zt FROM yhxx WHERE wxid LIKE ?1 ESCAPE '\\' OR name LIKE ?1 ESCAPE '\\' ORDER BY rowid "
          "LIMIT ?2",
          {ContainsPattern(part), static_cast<int64_t>(limit)}, 4};
}

DbResult FindUsers(const std::string& part, size_t limit, std::vector<UserRow>& users) {
  SqliteDataset ds;
  // wxid<>?2 is 0 for the exact wxid and 1 for a different one, so the exact one sorts ahead
  // before LIMIT cuts the list.
  if (!ds.Open("SELECT wxid,name,jf,zt,yqm FROM yhxx WHERE wxid LIKE ?1 ESCAPE '\\' OR name LIKE ?1 ESCAPE '\\' "
               "OR yqm LIKE ?1 ESCAPE '\\' ORDER BY wxid<>?2,rowid LIMIT ?3",
               PluginDb(), {ContainsPattern(part), part, static_cast<int64_t>(limit)}))
    return ds.Failure();
  // Rows gather here first, so a failure midway leaves the caller's users unchanged.
  std::vector<UserRow> read;
  while (ds.Next()) {
    UserRow u;
    if (!(ds.ReadField(1, u.wxid) && ds.ReadField(2, u.nickname) && ds.ReadField(3, u.points) &&
          ds.ReadField(4, u.status) && ds.ReadField(5, u.code)))
      return UnexplainedError();
    read.push_back(std::move(u));
  }
  if (ds.Failed()) return ds.Failure();
  users = std::move(read);
  return {};
}

DbResult CountNewUsers(const LocalDateTime& date, int64_t& count) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  SqliteDB& db = PluginDb();
  if (!db.IsOpen()) return NotOpenError();
  DbError failure;
  // The day's rows come from the ledger's index by time; each is a first row
  // when no earlier row has its wxid (the index by wxid answers that).
  IntegerRowStatement firsts(db,
                             "SELECT count(DISTINCT wxid) FROM jfmx a WHERE sj>=?1 AND sj<?2 AND lx<>?3 AND NOT "
                             "EXISTS(SELECT 1 FROM jfmx b WHERE b.wxid=a.wxid AND b.rowid<a.rowid)",
                             failure);
  firsts.BindDay(date);
  // Opening rows are not counted but still serve as earlier rows: a user with an opening row and
  // then a charge on this day is not new.
  firsts.Bind(3, GbkToUtf8Lossy(kLedgerOpening));
  std::vector<int64_t> row;
  if (!firsts.Row(row)) return failure.Failed() ? failure : UnexplainedError();
  count = row[0];
  return {};
}

}  // namespace quorvel
