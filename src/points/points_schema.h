#pragma once
// The tables of points: yhxx, the users and their balances, and jfmx, the
// ledger of every change, with their indexes and what a file from before
// the ledger gets at open.
#include "storage/database_schema.h"

namespace quorvel {

extern const char kUsersTable[];
// The lookup keys of the chat side: a user by wxid or by the code of their
// last order.
extern const char* const kUsersIndexes[2];

DatabaseSchema PointsSchema();

}  // namespace quorvel
