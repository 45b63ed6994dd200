#include "shop/results/applied_marks.h"

#include "storage/database.h"
#include "storage/sqlite_db.h"

namespace quorvel {
namespace {

// Made when first needed: the file may have been held all through the enable
// that would have made it (which is when results get kept).
DbResult MakeTable() {
  return PluginDb().Execute("CREATE TABLE IF NOT EXISTS zcjg(id TEXT PRIMARY KEY)");
}

}  // namespace

Lookup KeptResultApplied(const std::string& id) {
  const DbResult made = MakeTable();
  if (!made) return Lookup(made.failure);
  SqliteDataset ds;
  if (!ds.Open("SELECT 1 FROM zcjg WHERE id=?", PluginDb(), {id})) return Lookup(ds.Failure());
  return ds.NextRow();
}

DbResult MarkKeptResultApplied(const std::string& id) {
  const DbResult made = MakeTable();
  if (!made) return made;
  return PluginDb().Execute("INSERT INTO zcjg(id) VALUES(?)", {id});
}

DbResult ForgetAppliedKeptResults() {
  // Written only when there is something to forget: every enable asks.
  {
    SqliteDataset ds;
    if (!ds.Open("SELECT 1 FROM zcjg LIMIT 1", PluginDb())) return {};  // never made
    const Lookup any = ds.NextRow();
    if (any == Lookup::Failed) return any.failure;
    if (any == Lookup::Missing) return {};
  }
  return PluginDb().Execute("DELETE FROM zcjg");
}

}  // namespace quorvel
