#pragma once
// The process-wide connection to the plug-in's database file. What the file
// holds is its tables' owners' (points and the shop); shop/shop_database.h
// opens it.

namespace quorvel {

class SqliteDB;

// The one connection every part of the plug-in uses.
SqliteDB& PluginDb();

}  // namespace quorvel
