/*
 * Keeps the products as rows of spxx, whose rowid order is the order the lists show, and copies
 * deleted ones to scsp. One table of column names and member pointers drives the reading of rows,
 * the binding of values and the comparing of a shown product with the stored ones. Changing and
 * moving start from the product as the operator saw it, find its rowid by comparing every field,
 * and then work by that rowid. Adding, changing, moving and deleting each run in a transaction, so
 * their checks and writes take effect together at the commit.
 */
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
// The order here must match the column lists of the INSERT and UPDATE statements below, since
// values are bound to their placeholders by walking this array.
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
  // Both bounds matter: three fields fill id, name and price and leave the rest "", while fields
  // past the eleventh are ignored.
  for (size_t i = 0; i < kProductFields && i < fields.size(); ++i) p.*kColumns[i].field = fields[i];
  return p;
}

namespace {

DbResult ReadProducts(const char* sql, const SqlParams& params, std::vector<Product>& products) {
  SqliteDataset ds;
  if (!ds.Open(sql, PluginDb(), params) || !ds.First()) return ds.Failure();
  // Rows gather in a local vector that replaces `products` only after the last one is read, so a
  // failure halfway leaves the caller's list as it was.
  std::vector<Product> read;
  while (ds.Next()) {
    Product p;
    // Fields are read by column name, so SELECT * serves spxx and scsp alike whatever order their
    // columns stand in.
    for (const ProductColumn& column : kColumns) ds.ReadField(column.name, p.*column.field);
    read.push_back(std::move(p));
  }
  // Next() gives false both at the end and on a failure; this tells them apart.
  if (ds.Failed()) return ds.Failure();
  products = std::move(read);
  return {};
}

}  // namespace

// A row whose zt is NULL is left out, as NULL equals no value in SQL.
DbResult ListEnabledProducts(std::vector<Product>& products) {
  return ReadProducts("SELECT * FROM spxx WHERE zt=? ORDER BY rowid", {std::string(kProductOn)}, products);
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
  // Each step runs only if the one before succeeded, so `written` holds the first failure.
  if (written) written = tx.Commit();
  if (!written) return failed(written.failure);
  added.kind = ProductAdded::Kind::Added;
  return added;
}

namespace {

// The rowid of the first product whose every field is as `shown`: Missing
// when there is none.
Lookup FindShownProduct(const Product& shown, int64_t& rowid) {
  // Grows to IFNULL(spid,'')=? AND IFNULL(spmc,'')=? and so on, with each value added in the same
  // pass as its placeholder. One field changed since the list was shown is enough for no row to
  // match; of identical rows, the lowest rowid is taken.
  std::string where;
  SqlParams values;
  for (const ProductColumn& column : kColumns) {
    // A NULL column is shown as "".
    where += std::string(where.empty() ? "" : " AND ") + "IFNULL(" + column.name + ",'')=?";
    values.emplace_back(shown.*column.field);
  }
  SqliteDataset ds;
  if (!ds.Open("SELECT rowid FROM spxx WHERE " + where + " ORDER BY rowid LIMIT 1", PluginDb(), values))
    return Lookup(ds.Failure());
  const Lookup found = ds.NextRow();
  if (found == Lookup::Found && !ds.ReadField(1, rowid)) return Lookup(ds.Failure());
  return found;
}

}  // namespace

ProductChanged ChangeProduct(const Product& shown, const Product& changed) {
  ProductChanged outcome;
  const auto failed = [&](const DbError& failure) {
    outcome.failure = failure;
    return outcome;
  };
  SqliteDB& db = PluginDb();
  Transaction tx(db);
  if (!tx.Active()) return failed(tx.Failure());
  int64_t rowid = 0;
  const Lookup found = FindShownProduct(shown, rowid);
  if (found == Lookup::Failed) return failed(found.failure);
  if (found == Lookup::Missing) {
    outcome.kind = ProductChanged::Kind::Gone;
    return outcome;
  }
  SqliteDataset other;
  // The row itself is excluded, so a product at rowid 4 that keeps its id does not clash with
  // itself.
  if (!other.Open("SELECT 1 FROM spxx WHERE spid=? AND rowid<>? LIMIT 1", db, {changed.id, rowid}))
    return failed(other.Failure());
  const Lookup taken = other.NextRow();
  if (taken == Lookup::Failed) return failed(taken.failure);
  other.Close();
  if (taken == Lookup::Found) {
    outcome.kind = ProductChanged::Kind::IdInUse;
    return outcome;
  }
  SqlParams values;
  for (const ProductColumn& column : kColumns) values.emplace_back(changed.*column.field);
  // Bound last, for the twelfth placeholder, the one in WHERE.
  values.emplace_back(rowid);
  DbResult written = db.Execute("UPDATE spxx SET spid=?,spmc=?,spjg=?,xcxbs=?,yqmcs=?,cgbs=?,sbbs=?,yqmz=?,yqmy=?,wxid=?,"
                                "zt=? WHERE rowid=?",
                                values);
  if (written) written = tx.Commit();
  if (!written) return failed(written.failure);
  outcome.kind = ProductChanged::Kind::Changed;
  return outcome;
}

ProductMoved MoveProduct(const Product& shown, ProductMove move) {
  ProductMoved outcome;
  const auto failed = [&](const DbError& failure) {
    outcome.failure = failure;
    return outcome;
  };
  SqliteDB& db = PluginDb();
  Transaction tx(db);
  if (!tx.Active()) return failed(tx.Failure());
  int64_t rowid = 0;
  const Lookup found = FindShownProduct(shown, rowid);
  if (found == Lookup::Failed) return failed(found.failure);
  if (found == Lookup::Missing) {
    outcome.kind = ProductMoved::Kind::Gone;
    return outcome;
  }
  SqliteDataset next;
  const bool up = move == ProductMove::Up;
  // Takes the nearest rowid rather than one more or less, as deletions leave gaps: with rows 2, 5
  // and 9, moving 9 up finds 5.
  if (!next.Open(up ? "SELECT rowid FROM spxx WHERE rowid<? ORDER BY rowid DESC LIMIT 1"
                    : "SELECT rowid FROM spxx WHERE rowid>? ORDER BY rowid LIMIT 1",
                 db, {rowid}))
    return failed(next.Failure());
  const Lookup neighbour = next.NextRow();
  int64_t other = 0;
  if (neighbour == Lookup::Found && !next.ReadField(1, other)) return failed(next.Failure());
  if (neighbour == Lookup::Failed) return failed(neighbour.failure);
  next.Close();
  if (neighbour == Lookup::Missing) {
    outcome.kind = ProductMoved::Kind::AtEnd;
    return outcome;
  }
  // The two rows trade places by their rowids, through one no row has.
  DbResult written = db.Execute("UPDATE spxx SET rowid=(SELECT max(rowid)+1 FROM spxx) WHERE rowid=?", {rowid});
  // With the product at 5, its neighbour at 2 and the highest rowid 9, the product now waits at 10
  // and the neighbour goes from 2 to 5. The detour is needed because two rows cannot share a rowid
  // even for a moment.
  if (written) written = db.Execute("UPDATE spxx SET rowid=? WHERE rowid=?", {rowid, other});
  // The parked row is found as the highest rowid, 10 in that example, and goes to 2.
  if (written) written = db.Execute("UPDATE spxx SET rowid=? WHERE rowid=(SELECT max(rowid) FROM spxx)", {other});
  if (written) written = tx.Commit();
  if (!written) return failed(written.failure);
  outcome.kind = ProductMoved::Kind::Moved;
  return outcome;
}

DbResult SetProductStatus(const std::string& id, const std::string& status) {
  return PluginDb().Execute("UPDATE spxx SET zt=? WHERE spid=?", {status, id});
}

DbResult DeleteProduct(const std::string& id) {
  SqliteDB& db = PluginDb();
  Transaction tx(db);
  if (!tx.Active()) return DbResult{tx.Failure()};
  // Copied before the delete, while the rows still exist. The copy stays within SQL, so a NULL
  // column remains NULL instead of becoming "".
  DbResult done = db.Execute(
      "INSERT INTO scsp(spid,spmc,spjg,xcxbs,yqmcs,cgbs,sbbs,yqmz,yqmy,wxid,zt) "
      "SELECT spid,spmc,spjg,xcxbs,yqmcs,cgbs,sbbs,yqmz,yqmy,wxid,zt FROM spxx WHERE spid=? ORDER BY rowid",
      {id});
  if (done) done = db.Execute("DELETE FROM spxx WHERE spid=?", {id});
  if (done) done = tx.Commit();
  return done;
}

// Names the columns in the order ProductFromFields expects, so a listed row can be turned back
// into a Product.
ListQuery ProductsList() {
  return {"SELECT spid,spmc,spjg,xcxbs,yqmcs,cgbs,sbbs,yqmz,yqmy,wxid,zt FROM spxx ORDER BY rowid", {},
          static_cast<int>(kProductFields)};
}

}  // namespace quorvel
