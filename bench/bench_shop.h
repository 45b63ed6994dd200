#pragma once
// The shops the chat benchmarks run on: 1,000 or 1,000,000 users (each with
// an order code), card keys and orders, one product, transfers at 100 points
// a yuan. Each is built once per run in a temporary directory.
#include <sqlite3.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/code_page.h"
#include "platform/config_dir.h"
#include "shop/shop_database.h"
#include "storage/database.h"
#include "storage/sqlite_db.h"
#include "temp_dir.h"

namespace quorvel {

constexpr int kSmall = 1000;
constexpr int kLarge = 1000000;
constexpr int kSpread = 997;  // the rows a benchmark cycles through, spread over the table

inline std::string UserId(int i) { return "wxid_" + std::to_string(1000000 + i); }
inline std::string CardKey(int i) { return "TOVU" + std::to_string(100000000 + i) + "abc"; }
inline std::string Code(int i) { return "C" + std::to_string(i); }
inline int Pick(int64_t n, int rows) { return static_cast<int>((n % kSpread) * (rows / kSpread)); }

inline bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// A shop with `rows` users (each with an order code), card keys and orders,
// taking transfers at 100 points a yuan. With `indexes` the file also has the
// lookup indexes, as a file the plug-in has opened before.
inline bool BuildShop(const test::TempDir& dir, int rows, bool indexes = false) {
  std::ofstream(dir.File("cfg.ini"), std::ios::binary) << "[配置]\r\n积分比例=100\r\n自动收款=真\r\n";
  sqlite3* db = nullptr;
  std::string path = dir.File("tovu.db");
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK && Exec(db, "PRAGMA journal_mode=OFF") && Exec(db, "BEGIN");
  // The schema statements are GBK, as the plug-in's texts; the database takes UTF-8.
  for (const char* statement : kFirstLayoutTables) {
    std::string utf8;
    ok = ok && GbkToUtf8(statement, utf8) && Exec(db, utf8.c_str());
  }
  sqlite3_stmt* user = nullptr;
  sqlite3_stmt* key = nullptr;
  sqlite3_stmt* order = nullptr;
  // Texts below are UTF-8, as the database holds them: 未使用, 进行中.
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO yhxx(wxid,name,jf,yqm) VALUES(?1,'n','1000000000',?2)", -1, &user,
                                nullptr) == SQLITE_OK;
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO kmxx(km,mr,zt) VALUES(?1,'10','\xE6\x9C\xAA\xE4\xBD\xBF\xE7\x94\xA8')",
                                -1, &key, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_prepare_v2(db,
                                "INSERT INTO \xE8\xAE\xA2\xE5\x8D\x95\xE5\x88\x97\xE8\xA1\xA8 VALUES(?1,'n','P','1',?2,"
                                "'\xE8\xBF\x9B\xE8\xA1\x8C\xE4\xB8\xAD','t')",
                                -1, &order, nullptr) == SQLITE_OK;
  for (int i = 0; ok && i < rows; ++i) {
    std::string id = UserId(i), km = CardKey(i), code = Code(i);
    sqlite3_bind_text(user, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(user, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(key, 1, km.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(order, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(order, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    ok = sqlite3_step(user) == SQLITE_DONE && sqlite3_reset(user) == SQLITE_OK && sqlite3_step(key) == SQLITE_DONE &&
         sqlite3_reset(key) == SQLITE_OK && sqlite3_step(order) == SQLITE_DONE && sqlite3_reset(order) == SQLITE_OK;
  }
  sqlite3_finalize(user);
  sqlite3_finalize(key);
  sqlite3_finalize(order);
  // One enabled product: marker pages/p, code parameter code, results from wxid_f
  // holding ok/bad and the code between [ and ].
  ok = ok && Exec(db,
                  "INSERT INTO spxx VALUES('1','P','1','pages/p','code','ok','bad','[',']','wxid_f',"
                  "'\xE5\xBC\x80\xE5\x90\xAF')");
  for (const char* statement : kFirstLayoutIndexes) {
    std::string utf8;
    ok = ok && (!indexes || (GbkToUtf8(statement, utf8) && Exec(db, utf8.c_str())));
  }
  ok = ok && Exec(db, "COMMIT");
  sqlite3_close(db);
  return ok;
}

struct Shop {
  test::TempDir dir;
  bool built = false;
};

inline Shop& ShopOf(int rows) {
  static std::map<int, std::unique_ptr<Shop>> shops;
  auto& shop = shops[rows];
  if (!shop) {
    shop = std::make_unique<Shop>();
    shop->built = BuildShop(shop->dir, rows);
  }
  return *shop;
}

// Points the plug-in at the shop of that size (reopening the database only
// when it changes).
inline bool UseShop(int rows) {
  static int current = -1;
  Shop& shop = ShopOf(rows);
  if (current != rows) {
    ConfigDir() = shop.dir.Dir();
    if (!OpenDatabase(ConfigDir())) return false;
    current = rows;
  }
  return shop.built && PluginDb().IsOpen();
}

}  // namespace quorvel
