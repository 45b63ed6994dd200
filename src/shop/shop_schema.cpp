#include "shop/shop_schema.h"

#include <string>
#include <utility>

#include "shop/order_totals.h"

namespace quorvel {

const char kCardKeysTable[] = "CREATE TABLE kmxx(km TEXT,mr TEXT,zt TEXT,wxid TEXT,name TEXT)";
const char kProductsTable[] =
    "CREATE TABLE spxx(spid TEXT,spmc TEXT,spjg TEXT,xcxbs TEXT,yqmcs TEXT,cgbs TEXT,sbbs TEXT,yqmz TEXT,yqmy TEXT,wxid "
    "TEXT,zt TEXT)";
const char kOrdersTable[] =
    "CREATE TABLE 订单列表(微信id TEXT,微信昵称 TEXT,订单名称 TEXT,订单价格 TEXT,邀请码 TEXT,状态 TEXT,时间 TEXT)";

const char kCardKeysIndex[] = "CREATE INDEX IF NOT EXISTS idx_kmxx_km ON kmxx(km)";
const char kOrderCodeIndex[] = "CREATE INDEX IF NOT EXISTS idx_order_code ON 订单列表(邀请码)";

const char kOrderRobotsTable[] =
    "CREATE TABLE IF NOT EXISTS ddjqr(ddid INTEGER PRIMARY KEY,yqm TEXT,wxid TEXT,jqr TEXT)";

const char kDeletedProductsTable[] =
    "CREATE TABLE IF NOT EXISTS scsp(spid TEXT,spmc TEXT,spjg TEXT,xcxbs TEXT,yqmcs TEXT,cgbs TEXT,sbbs TEXT,yqmz TEXT,"
    "yqmy TEXT,wxid TEXT,zt TEXT)";

// The index by status and time: the status lists and the overdue count read
// it. Not by status alone: with rowids in status order it would win over the
// code index for the order results' lookup of an order in progress by its
// code, and scan every order in progress.
const char kOrderStatusIndex[] = "CREATE INDEX IF NOT EXISTS idx_order_status ON 订单列表(状态,时间)";

DatabaseSchema ShopTablesSchema() {
  DatabaseSchema schema;
  schema.create = {kCardKeysTable,    kProductsTable,   kOrdersTable,         kCardKeysIndex,
                   kOrderCodeIndex,   kOrderStatusIndex, kOrderRobotsTable, kDeletedProductsTable};
  for (std::string& statement : OrderTotalsCreate()) schema.create.push_back(std::move(statement));
  schema.upgrades = {
      WhenTableExists("kmxx", {kCardKeysIndex}),
      WhenTableExists("订单列表", {kOrderCodeIndex}),
      WhenTableExists("订单列表", {kOrderStatusIndex}),
      AddOrderTotals,
      WhenTableExists("订单列表", {kOrderRobotsTable}),
      WhenTableExists("spxx", {kDeletedProductsTable}),
  };
  return schema;
}

}  // namespace quorvel
