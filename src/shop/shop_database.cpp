/*
 * Opens tovu.db and brings its tables up to one combined schema, holding PluginLock() while it
 * works. OpenDatabase opens the file, while KeepOrOpenDatabase upgrades a connection that is
 * already open and falls back to opening otherwise. Both send a failure to the host's log;
 * UpgradeOpenDatabase logs nothing and leaves that to its caller.
 */
#include "shop/shop_database.h"

#include <mutex>
#include <utility>

#include "host/host_api.h"
#include "points/points_schema.h"
#include "shop/shop_schema.h"
#include "storage/database.h"
#include "storage/sqlite_db.h"

namespace quorvel {

const char* const kFirstLayoutTables[4] = {kUsersTable, kCardKeysTable, kProductsTable, kOrdersTable};
const char* const kFirstLayoutIndexes[4] = {kUsersIndexes[0], kUsersIndexes[1], kCardKeysIndex, kOrderCodeIndex};

namespace {

// Opening and upgrading both build their schema here, so a table added to either part reaches
// both.
DatabaseSchema ShopSchema() {
  DatabaseSchema schema = PointsSchema();
  schema += ShopTablesSchema();
  return schema;
}

// What failed, written to the host's log.
DatabaseOpened Logged(DatabaseOpened opened) {
  const std::string line = DatabaseOpenedLogLine(opened);
  if (!line.empty()) Host().AppendLogs(line);
  return opened;
}

}  // namespace

DatabaseOpened OpenDatabase(const std::string& configDir) {
  DatabaseOpened opened;
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    // The name is joined on directly, so configDir must end with a separator: "C:\cfg" would give
    // "C:\cfgtovu.db".
    opened = OpenWithSchema(PluginDb(), configDir + "tovu.db", ShopSchema());
  }
  return Logged(std::move(opened));
}

DatabaseOpened KeepOrOpenDatabase(const std::string& configDir) {
  DatabaseOpened kept;
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    // OpenDatabase takes the lock again, which works because the mutex is recursive. It also logs
    // its own failure, so returning directly avoids a second line.
    if (!PluginDb().IsOpen()) return OpenDatabase(configDir);
    const DbResult upgraded = UpgradeOpenDatabase();
    // A failed upgrade does not close the connection here.
    kept.outcome = upgraded ? DatabaseOpened::Outcome::Opened : DatabaseOpened::Outcome::NotUpToDate;
    kept.failure = upgraded.failure;
  }
  return Logged(std::move(kept));
}

DbResult UpgradeOpenDatabase() {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  if (!PluginDb().IsOpen()) return NotOpenError();
  return Upgrade(PluginDb(), ShopSchema());
}

std::string DatabaseOpenedLogLine(const DatabaseOpened& opened) {
  const std::string reason = DbErrorLogText(opened.failure);
  switch (opened.outcome) {
    case DatabaseOpened::Outcome::Created:
    case DatabaseOpened::Outcome::Opened:
      // Empty means there is nothing to report, and Logged then writes no line.
      return "";
    case DatabaseOpened::Outcome::NotOpened:
      return "插件例子消息 | 数据库初始化失败，未能打开数据库文件tovu.db：" + reason +
             "，请检查配置目录是否存在且可写后重新启用插件";
    case DatabaseOpened::Outcome::NotCreated:
      return "插件例子消息 | 数据库初始化失败，未能建立数据表：" + reason +
             "，请检查配置目录是否可写、磁盘空间是否充足后重新启用插件";
    case DatabaseOpened::Outcome::NotUpToDate:
      return "插件例子消息 | 数据库升级未完成，未能补建数据表或索引：" + reason +
             "，请关闭正在使用tovu.db的其他程序、确认磁盘空间充足后重新启用插件";
  }
  return "";
}

}  // namespace quorvel
