#pragma once
// The points ledger as the operator reads it; only the points book writes it.
#include <cstddef>
#include <string>
#include <vector>

#include "storage/db_error.h"
#include "storage/list_query.h"

namespace quorvel {

// One user's ledger rows, newest change first (rowid order is the order of
// the changes): sj, lx, bd, ye, gl.
ListQuery LedgerList(const std::string& wxid);

struct LedgerRow {
  std::string time, kind, change, balance, reference;  // sj, lx, bd, ye, gl
};

// The user's last `count` ledger rows, newest first. Call with PluginLock() held.
DbResult LastLedgerRows(const std::string& wxid, size_t count, std::vector<LedgerRow>& rows);

}  // namespace quorvel
