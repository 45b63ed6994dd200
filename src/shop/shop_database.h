#pragma once
// The database file "tovu.db" in the configuration directory, opened on the
// plug-in's connection with the schema of points' tables and then the shop's.
#include <string>

#include "storage/database_schema.h"

namespace quorvel {

// A shop's file as tools made it before the ledger, and as scripts and tests
// still make one (quorvel-shop-files prints it): yhxx, kmxx, spxx and
// 订单列表, then their lookup indexes. OpenDatabase brings such a file up to
// date.
extern const char* const kFirstLayoutTables[4];
extern const char* const kFirstLayoutIndexes[4];

// Opens PluginDb on configDir + "tovu.db": a missing file is made with every
// table and index, or none of them; an existing file gets the indexes and
// tables it lacks, among them the ledger with one "期初" row per user holding
// the balance. What failed is written to the host's log
// (DatabaseOpenedLogLine). Takes PluginLock().
DatabaseOpened OpenDatabase(const std::string& configDir);

// What the window does when it opens: the connection open on PluginDb is
// kept, and brought up to date as an open would (a step that failed at
// enable is tried again); a copy being taken from it goes on, where opening
// the file anew would cut it off. Without one, OpenDatabase. What failed is
// written to the host's log. Takes PluginLock().
DatabaseOpened KeepOrOpenDatabase(const std::string& configDir);

// Brings the database open on PluginDb up to date, as an open does (a file
// restored from an older backup lacks what later versions added). Done, or
// the first step's failure. Takes PluginLock().
DbResult UpgradeOpenDatabase();

// The log line of an open that failed, "" for one that did not.
std::string DatabaseOpenedLogLine(const DatabaseOpened& opened);

}  // namespace quorvel
