#include "boundary/events.h"

#include <mutex>

#include "chat/product_scan.h"
#include "host/host_api.h"
#include "host/plugin_info.h"
#include "host/robots.h"
#include "platform/clock.h"
#include "points/books_check.h"
#include "shop/results/kept_results.h"
#include "shop/overdue_orders.h"
#include "backups/automatic_backups.h"
#include "backups/backup.h"
#include "platform/config_dir.h"
#include "shop/shop_database.h"
#include "storage/database.h"
#include "settings/settings.h"
#include "storage/sqlite_db.h"
#include "window/pages/management_window.h"

namespace quorvel {
namespace {

// The automatic backups that failed since the last event: their lines are
// written here, on an event's thread, never by the backup's own.
void LogAutomaticBackupFailures() {
  for (const std::string& reason : TakeAutomaticBackupFailures())
    Host().AppendLogs("插件例子消息 | 自动备份失败：" + reason);
}

}  // namespace

int OnLoadingInfo(int hostValue) {
  PluginInfo& info = GlobalPluginInfo();
  FillPluginInfo(info);
  return Host().Initialize(info, hostValue);
}

int OnEventInit(const std::string& configDir) {
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ConfigDir() = configDir;
  }
  // A settings file converted from an editor's encoding is reported here.
  SetSettingsLog([](const std::string& line) { Host().AppendLogs(line); });
  HostApi& host = Host();
  host.SetFatal();
  std::string appDir = host.GetAppDirectory();
  std::string version = host.GetFrameVersion();
  host.AppendLogs("插件例子消息 | 软件启动，插件准备初始化，插件配置路径：" + appDir + " 版本号: " + version);
  return 0;
}

int OnEventEnable() {
  const std::string dir = CurrentConfigDir();
  Host().AppendLogs("插件例子消息 | 插件启用 | 当前配置目录：" + dir);
  ForgetRobots();
  AllowBackups();
  // A file that cannot be opened or upgraded is logged there; chat then
  // answers that the database cannot be used.
  static_cast<void>(OpenDatabase(dir));
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    RememberProducts();
  }
  // Results kept before a stop or a crash, in the order they came.
  KeptResultsAt(PluginMoment::Enabled);
  // The operator sees at every start whether each balance is what its
  // ledger says.
  const BooksReport books = CheckBooks();
  if (books.checked || books.failure.Failed()) Host().AppendLogs(BooksLogLine(books));
  // Orders a fulfilment account never answered would wait unseen for ever.
  const std::string overdue = OverdueOrdersNoticeAtEnable(NowLocal());
  if (!overdue.empty()) Host().AppendLogs(overdue);
  // A copy at every start, taken beside the chat; then one a day.
  StartAutomaticBackup(NowLocal());
  return 0;
}

int OnEventStop(int changeType) {
  // A copy being written is given up (its file removed) rather than waited
  // for: the window's workers and the automatic backup are joined next.
  StopBackups();
  // The host may unload the library next: the window and its workers end now,
  // off the loader lock, so nothing of them runs in a library that is gone.
  CloseManagementWindow();
  // Nor does an automatic backup; a failure it left is written now.
  EndAutomaticBackups();
  LogAutomaticBackupFailures();
  EndOverdueOrdersNotices();
  // Nothing kept for later is dropped unseen: what cannot be applied now is
  // logged, one line each.
  KeptResultsAt(PluginMoment::Stopping);
  {
    // Under the lock, so no handler or window worker is mid-way on the connection.
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    PluginDb().Close();
  }
  ForgetRobots();
  if (changeType == 0) Host().AppendLogs("插件例子消息 | 插件停用，变化类型：" + std::to_string(changeType));
  return 0;
}

void OnAnyEvent() {
  KeptResultsAt(PluginMoment::AnyEvent);
  LogAutomaticBackupFailures();
  // The first event of a new day starts that day's backup and counts the
  // orders waiting too long.
  const LocalDateTime now = NowLocal();
  StartAutomaticBackupOnNewDay(now);
  const std::string overdue = OverdueOrdersNoticeOnNewDay(now);
  if (!overdue.empty()) Host().AppendLogs(overdue);
}

int OnEventLogin(const std::string& nickname, int changeType) {
  Host().AppendLogs("插件例子消息 | 账号登录成功或下线消息，账号昵称" + nickname + "，变化类型：" +
                    std::to_string(changeType));
  return 0;
}

int OnEventContactsChange(const std::string& logged) {
  Host().AppendLogs("插件例子消息 | 联系人发生变动了" + logged);
  return 0;
}

int OnEventSendOutMsg(int device, const std::string& message, const std::string& messageId, const std::string& json) {
  const char* word = device == 1 ? "手机" : "电脑";
  Host().AppendLogs(std::string("我用[") + word + "]发出了这样的消息：" + message + " 消息唯一ID: " + messageId +
                    " json文本: " + json);
  return 0;
}

}  // namespace quorvel
