#pragma once
// The results kept while tovu.db could not be written, and applied later:
// each applied one leaves its id in zcjg, in the transaction that applied it,
// so a crash between that commit and the kept results' file being rewritten
// never applies it twice. Call with PluginLock() held.
#include <string>

#include "storage/db_error.h"
#include "storage/sqlite_dataset.h"

namespace quorvel {

// Whether the kept result `id` was applied; Failed when that cannot be read.
Lookup KeptResultApplied(const std::string& id);
// Records `id` as applied, in the caller's transaction.
DbResult MarkKeptResultApplied(const std::string& id);
// Forgets every applied id: called once no kept result is left anywhere (also
// at enable, for a crash that came between the file's removal and this).
DbResult ForgetAppliedKeptResults();

}  // namespace quorvel
