#include "shop/orders.h"

#include "storage/database.h"
#include "storage/sqlite_db.h"

namespace quorvel {
namespace {

// The first order the query finds (its rowid, then the columns).
Lookup FindOrder(const char* sql, const SqlParams& params, StoredOrder& order) {
  SqliteDataset ds;
  OrderRow& r = order.row;
  if (!ds.Open(sql, PluginDb(), params)) return Lookup::Failed;
  const Lookup found = ds.NextRow();
  if (found == Lookup::Found &&
      !(ds.ReadField(1, order.rowid) && ds.ReadField(2, r.wxid) && ds.ReadField(3, r.nickname) &&
        ds.ReadField(4, r.name) && ds.ReadField(5, r.price) && ds.ReadField(6, r.code) &&
        ds.ReadField(7, r.status) && ds.ReadField(8, r.time)))
    return Lookup::Failed;
  return found;
}

}  // namespace

Lookup FindOrderInProgress(const std::string& code, StoredOrder& order) {
  return FindOrder("SELECT rowid,* FROM 订单列表 WHERE 邀请码=? AND 状态='进行中' ORDER BY rowid LIMIT 1", {code},
                   order);
}

Lookup FindLatestOrder(const std::string& code, StoredOrder& order) {
  return FindOrder("SELECT rowid,* FROM 订单列表 WHERE 邀请码=? ORDER BY rowid DESC LIMIT 1", {code}, order);
}

bool SetOrderStatus(int64_t rowid, const char* status) {
  return PluginDb().Execute("UPDATE 订单列表 SET 状态=? WHERE rowid=?", {std::string(status), rowid});
}

bool AddOrder(const std::string& wxid, const std::string& nickname, const std::string& name,
              const std::string& price, const std::string& code, const std::string& time) {
  return PluginDb().Execute(
      "INSERT INTO 订单列表(微信id,微信昵称,订单名称,订单价格,邀请码,状态,时间) VALUES(?,?,?,?,?,'进行中',?)",
      {wxid, nickname, name, price, code, time});
}

}  // namespace quorvel
