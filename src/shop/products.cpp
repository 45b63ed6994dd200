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

namespace {

DbResult ReadProducts(const char* sql, const SqlParams& params, std::vector<Product>& products) {
  SqliteDataset ds;
  if (!ds.Open(sql, PluginDb(), params) || !ds.First()) return ds.Failure();
  std::vector<Product> read;
  while (ds.Next()) {
    Product p;
    for (const ProductColumn& column : kColumns) ds.ReadField(column.name, p.*column.field);
    read.push_back(std::move(p));
  }
  if (ds.Failed()) return ds.Failure();
  products = std::move(read);
  return {};
}

}  // namespace

DbResult ListEnabledProducts(std::vector<Product>& products) {
  return ReadProducts("SELECT * FROM spxx WHERE zt=?", {std::string(kProductOn)}, products);
}

DbResult ListProducts(std::vector<Product>& products) {
  return ReadProducts("SELECT * FROM spxx ORDER BY rowid", {}, products);
}

DbResult ListDeletedProducts(std::vector<Product>& products) {
  return ReadProducts("SELECT * FROM scsp ORDER BY rowid", {}, products);
}

ProductAdded AddProduct(const Product& product) {
  ProductAdded added;
  const auto failed = [&](const DbError& failure) {
    added.failure = failure;
    return added;
  };
  SqliteDB& db = PluginDb();
  Transaction tx(db);  // the check and the insert as one
  if (!tx.Active()) return failed(tx.Failure());
  SqliteDataset found;
  if (!found.Open("SELECT 1 FROM spxx WHERE spid=? LIMIT 1", db, {product.id})) return failed(found.Failure());
  const bool exists = found.Next();
  if (found.Failed()) return failed(found.Failure());
  found.Close();
  if (exists) {
    added.kind = ProductAdded::Kind::IdInUse;
    return added;
  }
  SqlParams values;
  for (const ProductColumn& column : kColumns) values.emplace_back(product.*column.field);
  DbResult written = db.Execute("INSERT INTO spxx(spid,spmc,spjg,xcxbs,yqmcs,cgbs,sbbs,yqmz,yqmy,wxid,zt) "
                                "VALUES(?,?,?,?,?,?,?,?,?,?,?)",
                                values);
  if (written) written = tx.Commit();
  if (!written) return failed(written.failure);
  added.kind = ProductAdded::Kind::Added;
  return added;
}

DbResult SetProductStatus(const std::string& id, const std::string& status) {
  return PluginDb().Execute("UPDATE spxx SET zt=? WHERE spid=?", {status, id});
}

DbResult DeleteProduct(const std::string& id) {
  SqliteDB& db = PluginDb();
  Transaction tx(db);
  if (!tx.Active()) return DbResult{tx.Failure()};
  DbResult done = db.Execute(
      "INSERT INTO scsp(spid,spmc,spjg,xcxbs,yqmcs,cgbs,sbbs,yqmz,yqmy,wxid,zt) "
      "SELECT spid,spmc,spjg,xcxbs,yqmcs,cgbs,sbbs,yqmz,yqmy,wxid,zt FROM spxx WHERE spid=? ORDER BY rowid",
      {id});
  if (done) done = db.Execute("DELETE FROM spxx WHERE spid=?", {id});
  if (done) done = tx.Commit();
  return done;
}

ListQuery ProductsList() {
  return {"SELECT spid,spmc,spjg,xcxbs,yqmcs,cgbs,sbbs,yqmz,yqmy,wxid,zt FROM spxx ORDER BY rowid", {},
          static_cast<int>(kProductFields)};
}

}  // namespace quorvel
