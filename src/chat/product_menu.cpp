#include "chat/product_menu.h"

#include <mutex>

#include "storage/database.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"

namespace quorvel {

bool ReadProductMenu(std::string& menu) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  menu.clear();
  SqliteDataset products;
  if (!products.Open("SELECT * FROM spxx WHERE zt='开启'", PluginDb()) || !products.First()) return false;
  while (products.Next()) {
    std::string id, name, price;
    products.ReadField("spid", id);
    products.ReadField("spmc", name);
    products.ReadField("spjg", price);
    menu += id + "：" + name + " [" + price + "积分]\r";
  }
  if (!products.Failed()) return true;
  menu.clear();
  return false;
}

std::string ProductMenuText() {
  std::string menu;
  ReadProductMenu(menu);
  return menu;
}

}  // namespace quorvel
