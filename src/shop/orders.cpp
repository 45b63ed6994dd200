/*
 * Reads and writes the orders in 订单列表, and in ddjqr the robot noted for each. Single look-ups go
 * through FindOrder and limited reads through OrdersWhere; both take the rowid first and then the
 * table's columns by position. The functions that return a ListQuery only put together SQL and
 * parameters for a list to run. OrdersListOfStatus takes PluginLock() itself to read the totals;
 * the others rely on the caller for it.
 */
#include "shop/orders.h"

#include <mutex>

#include "shop/order_totals.h"
#include "shop/shop_schema.h"
#include "storage/database.h"
#include "storage/like_pattern.h"
#include "storage/sqlite_db.h"

namespace quorvel {
namespace {

// The first order the query finds (its rowid, then the columns).
Lookup FindOrder(const char* sql, const SqlParams& params, StoredOrder& order) {
  SqliteDataset ds;
  OrderRow& r = order.row;
  if (!ds.Open(sql, PluginDb(), params)) return Lookup(ds.Failure());
  const Lookup found = ds.NextRow();
  // The queries select "rowid,*", so field 1 is the rowid and fields 2 to 8 are the table's seven
  // columns in their declared order. A column added between them would shift every value after it.
  if (found == Lookup::Found &&
      !(ds.ReadField(1, order.rowid) && ds.ReadField(2, r.wxid) && ds.ReadField(3, r.nickname) &&
        ds.ReadField(4, r.name) && ds.ReadField(5, r.price) && ds.ReadField(6, r.code) &&
        ds.ReadField(7, r.status) && ds.ReadField(8, r.time)))
    return Lookup::Failed;
  return found;
}

// The rowid comes last: the list keeps it hidden.
const char kListColumns[] = "SELECT 微信id,微信昵称,订单名称,订单价格,邀请码,状态,时间,rowid FROM 订单列表";
// The seven columns and the rowid; it must change together with the list above.
constexpr int kListColumnCount = 8;

}  // namespace

// With several open orders under one code, the lowest rowid wins. The status literal is the one
// AddOrder writes.
Lookup FindOrderInProgress(const std::string& code, StoredOrder& order) {
  return FindOrder("SELECT rowid,* FROM 订单列表 WHERE 邀请码=? AND 状态='进行中' ORDER BY rowid LIMIT 1", {code},
                   order);
}

// Takes the highest rowid whatever the status, so an order already ended is found too.
Lookup FindLatestOrder(const std::string& code, StoredOrder& order) {
  return FindOrder("SELECT rowid,* FROM 订单列表 WHERE 邀请码=? ORDER BY rowid DESC LIMIT 1", {code}, order);
}

Lookup FindOrderById(int64_t rowid, StoredOrder& order) {
  return FindOrder("SELECT rowid,* FROM 订单列表 WHERE rowid=?", {rowid}, order);
}

// `where` and `orderBy` become part of the SQL as they stand, so values from outside belong in
// `params`.
DbResult OrdersWhere(const std::string& where, const SqlParams& params, const std::string& orderBy, size_t limit,
                     std::vector<StoredOrder>& orders) {
  SqlParams bound = params;
  // LIMIT is the last placeholder, so its value goes after those of `where`: a code with limit 5
  // binds {code, 5}.
  bound.emplace_back(static_cast<int64_t>(limit));
  SqliteDataset ds;
  if (!ds.Open("SELECT rowid,* FROM 订单列表 WHERE " + where + " ORDER BY " + orderBy + " LIMIT ?", PluginDb(), bound))
    return ds.Failure();
  std::vector<StoredOrder> read;
  while (ds.Next()) {
    StoredOrder order;
    OrderRow& r = order.row;
    if (!(ds.ReadField(1, order.rowid) && ds.ReadField(2, r.wxid) && ds.ReadField(3, r.nickname) &&
          ds.ReadField(4, r.name) && ds.ReadField(5, r.price) && ds.ReadField(6, r.code) &&
          ds.ReadField(7, r.status) && ds.ReadField(8, r.time)))
      return UnexplainedError();
    read.push_back(std::move(order));
  }
  // Next() is false at the end of the rows and on an error alike; only this tells a complete list
  // from one cut short.
  if (ds.Failed()) return ds.Failure();
  orders = std::move(read);
  return {};
}

DbResult CountOrdersWhere(const std::string& where, const SqlParams& params, int64_t& count) {
  SqliteDataset ds;
  if (!ds.Open("SELECT count(*) FROM 订单列表 WHERE " + where, PluginDb(), params) || !ds.Next() ||
      !ds.ReadField(1, count))
    return ds.Failed() ? ds.Failure() : UnexplainedError();
  return {};
}

// The total ignores the limit: with 12 orders under the code and a limit of 5, five are returned
// and `total` is 12.
DbResult OrdersWithCode(const std::string& code, size_t limit, std::vector<StoredOrder>& orders, int64_t& total) {
  const DbResult counted = CountOrdersWhere("邀请码=?", {code}, total);
  if (!counted) return counted;
  return OrdersWhere("邀请码=?", {code}, "rowid", limit, orders);
}

DbResult OrdersInProgressWithCode(const std::string& code, size_t limit, std::vector<StoredOrder>& orders) {
  return OrdersWhere("邀请码=? AND 状态=?", {code, std::string(kOrderInProgress)}, "rowid", limit, orders);
}

// Changing the status also fires the trigger that moves the order in the daily totals. A rowid
// that is gone changes no row and still counts as a success.
DbResult SetOrderStatus(int64_t rowid, const char* status) {
  return PluginDb().Execute("UPDATE 订单列表 SET 状态=? WHERE rowid=?", {std::string(status), rowid});
}

DbResult AddOrder(const std::string& wxid, const std::string& nickname, const std::string& name,
              const std::string& price, const std::string& code, const std::string& time,
              const std::string& robotWxid) {
  SqliteDB& db = PluginDb();
  const DbResult added =
      db.Execute("INSERT INTO 订单列表(微信id,微信昵称,订单名称,订单价格,邀请码,状态,时间) VALUES(?,?,?,?,?,'进行中',?)",
                 {wxid, nickname, name, price, code, time});
  if (!added) return added;
  // Read before the insert into ddjqr, which would replace it. The trigger's insert into ddrhz
  // does not disturb it, as SQLite restores the value when a trigger ends.
  const int64_t rowid = db.LastInsertRowid();
  // A rowid left in ddjqr by an order deleted since is taken over. The record
  // only spares a guess later, so an order never fails for want of it: a
  // file held at enable may have kept the table from being made then.
  const SqlParams robot = {rowid, code, wxid, robotWxid};
  const char kRecord[] = "INSERT OR REPLACE INTO ddjqr(ddid,yqm,wxid,jqr) VALUES(?,?,?,?)";
  // When the record fails, the table is created and the record tried once more; that second result
  // is dropped on purpose, as the order itself is already stored.
  if (!db.Execute(kRecord, robot) && db.Execute(kOrderRobotsTable)) static_cast<void>(db.Execute(kRecord, robot));
  return {};
}

// Compares the code and the wxid as well as the rowid: SQLite may give a deleted order's rowid to
// a new one, and an old record must not name the robot for it.
Lookup FindOrderRobot(const StoredOrder& order, std::string& robotWxid) {
  SqliteDataset ds;
  if (!ds.Open("SELECT jqr FROM ddjqr WHERE ddid=? AND yqm=? AND wxid=?", PluginDb(),
               {order.rowid, order.row.code, order.row.wxid}))
    return Lookup(ds.Failure());
  const Lookup found = ds.NextRow();
  if (found == Lookup::Found && !ds.ReadField(1, robotWxid)) return Lookup::Failed;
  return found;
}

DbResult CountOrdersInProgressOf(const std::string& name, int64_t& count) {
  SqliteDataset ds;
  if (!ds.Open("SELECT count(*) FROM 订单列表 WHERE 状态=? AND 订单名称=?", PluginDb(),
               {std::string(kOrderInProgress), name}))
    return ds.Failure();
  if (ds.NextRow() != Lookup::Found || !ds.ReadField(1, count)) return ds.Failure();
  return {};
}

ListQuery OrdersList() { return {std::string(kListColumns) + " ORDER BY rowid", {}, kListColumnCount}; }

ListQuery OrdersListOfStatus(const std::string& status) {
  // Few orders of the status are found through the index by status. Many are
  // read from the table in its own order instead: through the index each row
  // would be fetched out of order and all of them sorted again, seconds for
  // a million orders in progress.
  bool many = false;
  {
    // The mutex is recursive, so a caller that already holds it may call this. It is held only
    // while the totals are read, not while the list runs.
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    many = ManyOrdersOfStatus(PluginDb(), status);
  }
  // The choice is fixed when the query is built: with 30 of 100 orders in the status it says NOT
  // INDEXED, with 5 of 100 the index stays open to SQLite. Both forms return the same rows in the
  // same order.
  return {std::string(kListColumns) + (many ? " NOT INDEXED" : "") + " WHERE 状态=? ORDER BY rowid", {status},
          kListColumnCount};
}

// The numbered ?1 lets one bound pattern serve all three columns, so the limit is the second
// parameter.
ListQuery OrdersSearch(const std::string& part, size_t limit) {
  return {std::string(kListColumns) +
              " WHERE 邀请码 LIKE ?1 ESCAPE '\\' OR 微信id LIKE ?1 ESCAPE '\\' OR 微信昵称 LIKE ?1 ESCAPE '\\' "
              "ORDER BY rowid LIMIT ?2",
          {ContainsPattern(part), static_cast<int64_t>(limit)}, kListColumnCount};
}

// `where` goes into the SQL unchanged, and its placeholders must match `params` in number and
// order.
ListQuery OrdersListWhere(const std::string& where, SqlParams params) {
  return {std::string(kListColumns) + " WHERE " + where + " ORDER BY rowid", std::move(params), kListColumnCount};
}

}  // namespace quorvel
