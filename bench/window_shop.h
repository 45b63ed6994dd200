#pragma once
// A large shop file for the window's benchmarks and the management window
// open on it (headless): a fresh configuration directory, the plug-in's own
// schema and indexes, the rows written by `fill` on the raw handle in one
// transaction (texts UTF-8, as the file holds them).
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/config_dir.h"
#include "shop/shop_database.h"
#include "storage/database.h"
#include "storage/sqlite_db.h"
#include "temp_dir.h"
#include "window/headless/headless_backend.h"
#include "window/pages/management_window.h"

namespace quorvel {

inline bool ExecUtf8(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Binds a text and steps a prepared insert, ready for the next row.
inline void BindText(sqlite3_stmt* s, int index, const std::string& utf8) {
  sqlite3_bind_text(s, index, utf8.c_str(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}
inline bool StepInsert(sqlite3_stmt* s) { return sqlite3_step(s) == SQLITE_DONE && sqlite3_reset(s) == SQLITE_OK; }

class WindowShop {
 public:
  explicit WindowShop(const std::function<bool(sqlite3*)>& fill) {
    {
      std::lock_guard<std::recursive_mutex> lock(PluginLock());
      ConfigDir() = dir_.Dir();
      bool opened = static_cast<bool>(OpenDatabase(ConfigDir()));
      sqlite3* db = PluginDb().Handle();
      // Millions of rows in one transaction go in without the figures'
      // triggers, each of whose statements would copy the pages it touches
      // aside first; the next open counts the totals from the rows, as it
      // does for a file from before them.
      for (const char* trigger :
           {"jfrhz_add", "jfrhz_change", "jfrhz_remove", "ddrhz_add", "ddrhz_change", "ddrhz_remove"})
        opened = opened && db && ExecUtf8(db, std::string("DROP TRIGGER ") + trigger);
      ok_ = opened && db && ExecUtf8(db, "BEGIN") && fill(db) && ExecUtf8(db, "COMMIT") &&
            static_cast<bool>(OpenDatabase(ConfigDir()));
    }
    auto controls = std::make_unique<HeadlessControls>();
    ui_ = controls.get();
    window_ = std::make_unique<ManagementWindow>(std::move(controls), dir_.Path().string());
    window_->Create();
  }
  ~WindowShop() {
    window_.reset();
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    PluginDb().Close();
  }
  WindowShop(const WindowShop&) = delete;
  WindowShop& operator=(const WindowShop&) = delete;

  bool Ok() const { return ok_; }
  HeadlessControls& Ui() { return *ui_; }
  ManagementWindow& Window() { return *window_; }

 private:
  test::TempDir dir_;
  bool ok_ = false;
  HeadlessControls* ui_ = nullptr;
  std::unique_ptr<ManagementWindow> window_;
};

}  // namespace quorvel
