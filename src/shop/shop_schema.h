#pragma once
// The shop's tables: kmxx (card keys), spxx (products), 订单列表 (orders)
// and ddjqr (the robot that took each order), with their indexes and what an
// older file gets at open. The kept results' table is their room's.
#include "storage/database_schema.h"

namespace quorvel {

extern const char kCardKeysTable[];
extern const char kProductsTable[];
extern const char kOrdersTable[];
// The lookup keys of the chat side: a card key by its text, an order by its
// code. Without them every lookup scans the whole table.
extern const char kCardKeysIndex[];
extern const char kOrderCodeIndex[];

// Which robot took each order (ddid: the order's rowid, with its code and
// wxid, so a rowid another tool renumbered never names another user's order).
// Beside 订单列表, whose seven columns other tools read; added to a file of
// any age at open.
extern const char kOrderRobotsTable[];

// The products deleted since, as they were: a result their fulfilment account
// sends later for an order still in progress is then told to the operator
// instead of passing unseen. Added to a file of any age at open.
extern const char kDeletedProductsTable[];

DatabaseSchema ShopTablesSchema();

}  // namespace quorvel
