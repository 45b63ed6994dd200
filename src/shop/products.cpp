#include "shop/products.h"

#include "storage/database.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"

namespace quorvel {
namespace {

// The columns in table order, each with its field.
struct ProductColumn {
  const char* name;
  std::string Product::*field;
};
const ProductColumn kColumns[kProductFields] = {
    {"spid", &Product::id},
    {"spmc", &Product::name},
    {"spjg", &Product::price},
    {"xcxbs", &Product::miniProgramMark},
    {"yqmcs", &Product::codeParameter},
    {"cgbs", &Product::successMark},
    {"sbbs", &Product::failureMark},
    {"yqmz", &Product::codeLeft},
    {"yqmy", &Product::codeRight},
    {"wxid", &Product::fulfilmentWxid},
    {"zt", &Product::status},
};

}  // namespace

Product ProductFromFields(const std::vector<std::string>& fields) {
  Product p;
  for (size_t i = 0; i < kProductFields && i < fields.size(); ++i) p.*kColumns[i].field = fields[i];
  return p;
}

bool ListEnabledProducts(std::vector<Product>& products) {
  SqliteDataset ds;
  if (!ds.Open("SELECT * FROM spxx WHERE zt=?", PluginDb(), {std::string(kProductOn)}) || !ds.First()) return false;
  std::vector<Product> read;
  while (ds.Next()) {
    Product p;
    for (const ProductColumn& column : kColumns) ds.ReadField(column.name, p.*column.field);
    read.push_back(std::move(p));
  }
  if (ds.Failed()) return false;
  products = std::move(read);
  return true;
}

ProductAdded AddProduct(const Product& product) {
  ProductAdded added;
  // Read at once: the rollback that follows replaces it.
  const auto failed = [&] {
    added.failure = PluginDb().LastError();
    return added;
  };
  SqliteDB& db = PluginDb();
  Transaction tx(db);  // the check and the insert as one
  if (!tx.Active()) return failed();
  SqliteDataset found;
  if (!found.Open("SELECT 1 FROM spxx WHERE spid=? LIMIT 1", db, {product.id})) return failed();
  const bool exists = found.Next();
  if (found.Failed()) return failed();
  found.Close();
  if (exists) {
    added.kind = ProductAdded::Kind::IdInUse;
    return added;
  }
  SqlParams values;
  for (const ProductColumn& column : kColumns) values.emplace_back(product.*column.field);
  if (!db.Execute("INSERT INTO spxx(spid,spmc,spjg,xcxbs,yqmcs,cgbs,sbbs,yqmz,yqmy,wxid,zt) "
                  "VALUES(?,?,?,?,?,?,?,?,?,?,?)",
                  values) ||
      !tx.Commit())
    return failed();
  added.kind = ProductAdded::Kind::Added;
  return added;
}

bool SetProductStatus(const std::string& id, const std::string& status) {
  return PluginDb().Execute("UPDATE spxx SET zt=? WHERE spid=?", {status, id});
}

bool DeleteProduct(const std::string& id) { return PluginDb().Execute("DELETE FROM spxx WHERE spid=?", {id}); }

ListQuery ProductsList() {
  return {"SELECT spid,spmc,spjg,xcxbs,yqmcs,cgbs,sbbs,yqmz,yqmy,wxid,zt FROM spxx ORDER BY rowid", {},
          static_cast<int>(kProductFields)};
}

}  // namespace quorvel
