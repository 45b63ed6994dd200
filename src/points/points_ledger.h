#pragma once
// The points ledger as the operator reads it; only the points book writes it.
#include <string>

#include "storage/list_query.h"

namespace quorvel {

// One user's ledger rows, newest change first (rowid order is the order of
// the changes): sj, lx, bd, ye, gl.
ListQuery LedgerList(const std::string& wxid);

}  // namespace quorvel
