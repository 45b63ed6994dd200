#pragma once
// The orders' daily totals (ddrhz): for each day and status, how many orders.
// Triggers on 订单列表 keep them in the statement that takes, ends, changes
// or removes an order, whoever writes it, so they are never apart from the
// orders, not even after a crash; 经营统计 reads them instead of every order.
// Days as the ledger's (points/ledger_totals.h).
#include <string>
#include <vector>

#include "points/ledger_totals.h"
#include "storage/database_schema.h"

namespace quorvel {

class SqliteDB;

// A new file's statements: the table and its triggers.
std::vector<std::string> OrderTotalsCreate();

// An existing file's step: orders without their totals get them, counted
// from the orders, in one transaction; the index by time they replace goes.
DbResult AddOrderTotals(SqliteDB& db);

// Whether more than a tenth of the orders have the status (GBK), by the
// totals; false when they cannot be read.
bool ManyOrdersOfStatus(SqliteDB& db, const std::string& status);

// The totals counted again from the orders, against those kept. Under
// PluginLock().
TotalsCheck CheckOrderTotals(SqliteDB& db);
DbResult RecountOrderTotals(SqliteDB& db);

}  // namespace quorvel
