#pragma once
// PluginDb on a fresh tovu.db, made by the schema code as at enable, in a
// configuration directory of its own.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/config_dir.h"
#include "shop/shop_database.h"
#include "storage/database.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "temp_dir.h"

namespace quorvel::test {

class ShopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ConfigDir() = dir_.Dir();
    EXPECT_TRUE(OpenDatabase(dir_.Dir()));
    ASSERT_TRUE(PluginDb().IsOpen());
  }
  void TearDown() override {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    PluginDb().Close();
    ConfigDir().clear();
  }

  static DbResult Exec(const std::string& sql, const SqlParams& params = {}) {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    return PluginDb().Execute(sql, params);
  }
  // Every row the query gives, its first `columns` columns joined by "|"
  // (NULL as "").
  static std::vector<std::string> Rows(const std::string& sql, int columns = 1, const SqlParams& params = {}) {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    std::vector<std::string> rows;
    SqliteDataset set;
    EXPECT_TRUE(set.Open(sql, PluginDb(), params)) << sql;
    while (set.Next()) {
      std::string row;
      for (int column = 1; column <= columns; ++column) {
        std::string value;
        set.ReadField(column, value);
        row += (column > 1 ? "|" : "") + value;
      }
      rows.push_back(row);
    }
    return rows;
  }
  static void CloseDatabase() {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    PluginDb().Close();
  }

  TempDir dir_;
};

}  // namespace quorvel::test
