/*
 * Reads one user's ledger rows, newest first, either as a query for a list or as filled LedgerRow
 * values.
 */
#include "points/points_ledger.h"

#include <cstdint>

#include "storage/database.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"

namespace quorvel {

ListQuery LedgerList(const std::string& wxid) {
  return {"SELECT sj,lx,bd,ye,gl FROM jfmx WHERE wxid=? ORDER BY rowid DESC", {wxid}, 5};
}

DbResult LastLedgerRows(const std::string& wxid, size_t count, std::vector<LedgerRow>& rows) {
  SqliteDataset ds;
  if (!ds.Open("SELECT sj,lx,bd,ye,gl FROM jfmx WHERE wxid=? ORDER BY rowid DESC LIMIT ?", PluginDb(),
               {wxid, static_cast<int64_t>(count)}))
    return ds.Failure();
  // Gathered apart, so a failure halfway leaves the caller's `rows` untouched.
  std::vector<LedgerRow> read;
  while (ds.Next()) {
    LedgerRow r;
    if (!(ds.ReadField(1, r.time) && ds.ReadField(2, r.kind) && ds.ReadField(3, r.change) &&
          ds.ReadField(4, r.balance) && ds.ReadField(5, r.reference)))
      return UnexplainedError();
    read.push_back(std::move(r));
  }
  // The loop ends on a failed read as well as after the last row; only this test tells them apart.
  if (ds.Failed()) return ds.Failure();
  rows = std::move(read);
  return {};
}

}  // namespace quorvel
