#pragma once
// The products: every statement on spxx is here. Call with PluginLock() held.
#include <string>
#include <vector>

#include "storage/db_error.h"
#include "storage/list_query.h"

namespace quorvel {

// A product's status, as stored: only an enabled product is on the menu and
// takes orders; a closed one still takes the results of its orders.
inline constexpr char kProductOn[] = "开启";
inline constexpr char kProductOff[] = "关闭";

// One product as stored ("" for NULL); the table's column in each comment.
struct Product {
  std::string id;               // spid
  std::string name;             // spmc
  std::string price;            // spjg: points, as the operator typed them
  std::string miniProgramMark;  // xcxbs: what an order's page path holds
  std::string codeParameter;    // yqmcs: the page path's parameter holding the invitation code
  std::string successMark;      // cgbs: in a fulfilment account's success result
  std::string failureMark;      // sbbs: in its failure result
  std::string codeLeft;         // yqmz: just before the code in a result
  std::string codeRight;        // yqmy: just after it
  std::string fulfilmentWxid;   // wxid: the account orders go to and results come from
  std::string status;           // zt
};

// The number of fields of a product, in the table's column order.
inline constexpr size_t kProductFields = 11;

// A product from its fields in the table's column order (a missing field is "").
Product ProductFromFields(const std::vector<std::string>& fields);

// The enabled products in table order; the failure when they could not be
// read (`products` is then untouched).
DbResult ListEnabledProducts(std::vector<Product>& products);
// Every product, enabled or closed, in table order; as above.
DbResult ListProducts(std::vector<Product>& products);
// The products deleted since, oldest deletion first; as above.
DbResult ListDeletedProducts(std::vector<Product>& products);

struct [[nodiscard]] ProductAdded {
  enum class Kind { Added, IdInUse, Failed } kind = Kind::Failed;
  DbError failure;  // Failed: the database's, taken at the failing call
};

// Adds the product unless its id is in use: chat finds a product by its id,
// so a second one of the same id (a double click does this) would be one
// product twice.
ProductAdded AddProduct(const Product& product);

DbResult SetProductStatus(const std::string& id, const std::string& status);
// Removes every product of the id, keeping each as it was among the deleted
// ones, in one transaction.
DbResult DeleteProduct(const std::string& id);

// The operator's change of a product: `changed` written over the product
// shown as `shown` (every field as the list showed it; the first such row in
// the list's order), every field at once, in one transaction. Gone when no
// product is so any more (changed or deleted since), IdInUse when another
// product has the new id.
struct [[nodiscard]] ProductChanged {
  enum class Kind { Changed, Gone, IdInUse, Failed } kind = Kind::Failed;
  DbError failure;  // Failed: the database's, taken at the failing call
};
ProductChanged ChangeProduct(const Product& shown, const Product& changed);

// The list's order is the order in which chat matches a message against the
// products, and the order it is kept in (the rows' own order, so spxx keeps
// its columns). Moves the product shown as `shown` one place up or down.
enum class ProductMove { Up, Down };
struct [[nodiscard]] ProductMoved {
  enum class Kind { Moved, AtEnd, Gone, Failed } kind = Kind::Failed;
  DbError failure;
};
ProductMoved MoveProduct(const Product& shown, ProductMove move);

// The products list: every column in table order.
ListQuery ProductsList();

}  // namespace quorvel
