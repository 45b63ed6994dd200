#pragma once
// The database file "tovu.db" in the configuration directory, its four tables
// and the process-wide connection.
#include <string>

namespace quorvel {

class SqliteDB;

// The one connection every part of the plug-in uses.
SqliteDB& PluginDb();

// The four CREATE TABLE statements, in order, and the lookup indexes.
extern const char* const kSchemaStatements[4];
extern const char* const kIndexStatements[4];

// The points ledger: its table and its index by user.
extern const char* const kLedgerStatements[2];

// The business figures' indexes, made after the ledger: the ledger and the
// orders by their time text and by kind or status, each holding the columns
// the figures add up, so a day's or a kind's figures are read from the index
// alone, without a scan of the table.
extern const char* const kFigureIndexStatements[4];

// Which robot took each order (ddid: the order's rowid, with its code and
// wxid, so a rowid another tool renumbered never names another user's order).
// Beside 订单列表, whose seven columns other tools read; added to a file of
// any age at open.
extern const char kOrderRobotStatement[];

// Opens PluginDb on configDir + "tovu.db", creating the file with its four
// tables, the ledger and the indexes when no file exists there. An existing
// file gets the missing indexes, and the ledger when it has none, opened with
// one "期初" row per user holding the balance. Takes PluginLock().
void OpenDatabase(const std::string& configDir);

}  // namespace quorvel
