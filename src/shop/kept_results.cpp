#include "shop/kept_results.h"

#include "storage/database.h"
#include "storage/sqlite_db.h"

namespace quorvel {
namespace {

// Made when first needed: the file may have been held all through the enable
// that would have made it (which is when results get kept).
bool MakeTable() {
  return PluginDb().Execute("CREATE TABLE IF NOT EXISTS zcjg(id TEXT PRIMARY KEY)");
}

}  // namespace

Lookup KeptResultApplied(const std::string& id) {
  if (!MakeTable()) return Lookup::Failed;
  SqliteDataset ds;
  if (!ds.Open("SELECT 1 FROM zcjg WHERE id=?", PluginDb(), {id})) return Lookup::Failed;
  return ds.NextRow();
}

bool MarkKeptResultApplied(const std::string& id) {
  return MakeTable() && PluginDb().Execute("INSERT INTO zcjg(id) VALUES(?)", {id});
}

bool ForgetAppliedKeptResults() {
  // Written only when there is something to forget: every enable asks.
  {
    SqliteDataset ds;
    if (!ds.Open("SELECT 1 FROM zcjg LIMIT 1", PluginDb())) return true;  // never made
    const Lookup any = ds.NextRow();
    if (any != Lookup::Found) return any == Lookup::Missing;
  }
  return PluginDb().Execute("DELETE FROM zcjg");
}

}  // namespace quorvel
