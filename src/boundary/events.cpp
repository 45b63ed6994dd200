#include "boundary/events.h"

#include <mutex>

#include "chat/admin_confirmation.h"
#include "chat/product_scan.h"
#include "host/host_api.h"
#include "host/plugin_info.h"
#include "host/robots.h"
#include "notices/admin_notices.h"
#include "platform/clock.h"
#include "points/books_check.h"
#include "shop/figure_totals_check.h"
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
  for (const std::string& reason : TakeAutomaticBackupFailures()) {
    Host().AppendLogs("插件例子消息 | 自动备份失败：" + reason);
    static_cast<void>(ProblemStarts(Problem::AutomaticBackup,
                                    "自动备份失败：" + reason +
                                        "\r请检查磁盘空间和配置目录下的“备份”文件夹，或在管理窗口点“立即备份”再试。"));
  }
  if (TakeAutomaticBackupSuccess() && ProblemIsOn(Problem::AutomaticBackup) &&
      ProblemClears(Problem::AutomaticBackup, "自动备份已恢复正常，最新的备份已写入“备份”文件夹。"))
    Host().AppendLogs("插件例子消息 | 自动备份已恢复正常");
}

// The books check's finding, for the operator: told when it stops holding,
// and at a later enable when it holds again.
void TellBooks(const BooksReport& books) {
  if (books.failure.Failed()) {
    static_cast<void>(ProblemStarts(Problem::Books, "积分对账未完成，数据库不可读：" + DbErrorLogText(books.failure) +
                                                        "\r请关闭正在使用tovu.db的其他程序后重新启用插件。"));
    return;
  }
  if (!books.checked) return;
  if (books.mismatched == 0) {
    static_cast<void>(ProblemClears(Problem::Books, "积分对账已恢复相符：" + std::to_string(books.users) +
                                                        "个用户的积分与积分明细全部相符。"));
    return;
  }
  std::string wxids;
  for (const std::string& wxid : books.firstMismatched) wxids += (wxids.empty() ? "" : "，") + wxid;
  static_cast<void>(ProblemStarts(Problem::Books, "积分对账：有" + std::to_string(books.mismatched) +
                                                      "个用户的积分与积分明细不符：" + wxids +
                                                      "\r请在管理窗口的用户列表中查看这些用户的积分明细并核对。"));
}

// Whether tovu.db can be read and written, by the last read and write on it
// (window workers' too): told when it starts failing and when it works again.
void TellDatabaseHealth() {
  const DbHealth health = PluginDb().Health();
  if (health.Failing() == ProblemIsOn(Problem::Database)) return;
  if (health.Failing()) {
    static_cast<void>(ProblemStarts(Problem::Database,
                                    "tovu.db无法读写：" + health.reason +
                                        "\r用户查询、充值、下单都会失败。请关闭正在使用tovu.db的其他程序，并确认磁盘空间充足。"));
    return;
  }
  if (ProblemClears(Problem::Database, "tovu.db已恢复正常读写。")) Host().AppendLogs("插件例子消息 | tovu.db已恢复正常读写");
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
    // A change the operator was asked about before a stop is not carried out
    // by a "确认" after it: it may name a file or a shop that changed since.
    DropWaitingChange();
  }
  // Results kept before a stop or a crash, in the order they came.
  KeptResultsAt(PluginMoment::Enabled);
  // The operator sees at every start whether each balance is what its
  // ledger says.
  const BooksReport books = CheckBooks();
  if (books.checked || books.failure.Failed()) Host().AppendLogs(BooksLogLine(books));
  TellBooks(books);
  // The figures' daily totals are proved against the same rows.
  const std::string totals = FigureTotalsLogLine(CheckFigureTotals());
  if (!totals.empty()) Host().AppendLogs(totals);
  // Orders a fulfilment account never answered would wait unseen for ever.
  const std::string overdue = OverdueOrdersNoticeAtEnable(NowLocal());
  if (!overdue.empty()) Host().AppendLogs(overdue);
  // A copy at every start, taken beside the chat; then one a day.
  StartAutomaticBackup(NowLocal());
  // No robot has spoken since enable: what is told waits for the first.
  OnEventDone();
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
  // While the robots heard are still known.
  OnEventDone();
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
  CheckOverdueOrders(now);
}

void OnEventDone() {
  TellDatabaseHealth();
  SendAdminNotices();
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
