/*
 * Renders the enabled products as menu text under the plug-in lock; one function reports a failed
 * read, the other returns an empty text.
 */
#include "chat/product_menu.h"

#include <mutex>
#include <vector>

#include "shop/products.h"
#include "storage/database.h"
#include "storage/sqlite_db.h"

namespace quorvel {

DbResult ReadProductMenu(std::string& menu) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  // Cleared first, since the loop below appends.
  menu.clear();
  std::vector<Product> products;
  const DbResult listed = ListEnabledProducts(products);
  for (const Product& p : products) menu += p.id + "：" + p.name + " [" + p.price + "积分]\r";
  return listed;
}

std::string ProductMenuText() {
  std::string menu;
  static_cast<void>(ReadProductMenu(menu));  // empty when it cannot be read, as said
  return menu;
}

}  // namespace quorvel
