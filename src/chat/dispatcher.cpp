/*
 * Routes one private message through a fixed series of tests, from the operator's commands down to
 * the product scan. A test that matches answers and returns, except for the recharge words, so the
 * order of the tests decides which one wins when a text fits several. Failed reads of the balance
 * or the menu are logged and answered as “busy”, not shown as an empty result.
 */
#include "chat/dispatcher.h"

#include <mutex>

#include "chat/admin_commands.h"
#include "chat/card_key_recharge.h"
#include "chat/product_menu.h"
#include "chat/product_scan.h"
#include "text/text_rules.h"
#include "host/host_api.h"
#include "points/points_book.h"
#include "storage/db_error.h"
#include "settings/settings.h"
#include "storage/sqlite_db.h"

namespace quorvel {
namespace {

// Compares the whole text, so “菜单” with a blank after it does not match. `b` is a second spelling,
// or null for none.
bool Equals(const std::string& text, const char* a, const char* b = nullptr) {
  return text == a || (b && text == b);
}

void Reply(const PrivateMessage& m, const std::string& text) { Host().SendTextMsg(m.robotWxid, m.senderWxid, text); }

void ReplyBalance(const PrivateMessage& m) {
  std::string jf;
  const Lookup found = FindUserPoints(m.senderWxid, jf);
  switch (found) {
    case Lookup::Found:
      Reply(m, "您的积分为:" + jf);
      return;
    case Lookup::Missing:
      Reply(m, "查询积分失败，您从未充值过");
      return;
    case Lookup::Failed:
      // Not "never topped up": the user has points we could not read.
      Host().AppendLogs("插件例子消息 | 查询积分失败，数据库不可读：" + m.senderWxid + " 原因：" +
                        DbErrorLogText(found.failure));
      Reply(m, "系统繁忙，请稍后再试");
      return;
  }
}

}  // namespace

void DispatchPrivateMessage(const PrivateMessage& m) {
  // The mutex is recursive, so code called from here may lock it again on this thread.
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  LoadSettings();
  // A copy taken after the reload, so every later step works with the same values.
  const Settings settings = GlobalSettings();
  const std::string& text = m.text;

  // The operator's commands come before everything; from anyone else the
  // same words are ordinary text.
  if (HandleAdminMessage(m, settings)) return;
  // Tested before the built-in words: with the switch on, a keyword of “菜单” would invite instead
  // of showing the menu.
  if (SwitchOn("关键词拉群") && text == settings.groupKeyword) {
    Host().InviteInGroup(m.robotWxid, settings.groupId, m.senderWxid);
    return;
  }
  if (Contains(text, "现在可以开始聊天了。")) {
    Reply(m, settings.replyNewFriend);
    return;
  }
  if (Equals(text, "你的id", "你的ID")) {
    Reply(m, "当前机器人wxid：\r\n" + m.robotWxid);
    return;
  }
  if (Equals(text, "我的id", "我的ID")) {
    Reply(m, m.senderWxid);
    return;
  }
  if (Equals(text, "帮助")) {
    Reply(m, settings.replyHelp);
    return;
  }
  if (Equals(text, "菜单")) {
    std::string menu;
    const DbResult read = ReadProductMenu(menu);
    if (read) {
      Reply(m, "输入编号选择下单的项目:\r\n" + menu);
    } else {
      Host().AppendLogs("插件例子消息 | 菜单读取失败，数据库不可读：" + m.senderWxid + " 原因：" +
                        DbErrorLogText(read.failure));
      Reply(m, "系统繁忙，请稍后再试");
    }
    return;
  }
  if (Equals(text, "充值", "充值积分")) {
    // No return: the message goes on through the later steps.
    Reply(m, ReplacePlaceholders(settings.replyRecharge, {{"【发卡地址】", settings.cardShopUrl}}));
  }
  if (Equals(text, "查询", "查询积分")) {
    ReplyBalance(m);
    return;
  }
  if (Contains(text, "TOVU")) {
    RechargeByCardKey(m);
    return;
  }
  // The administrator's own mini-program message is answered with its app id and never reaches the
  // product scan.
  if (m.type == kMiniProgramMessageType && m.senderWxid == settings.adminId) {
    Reply(m, "小程序唯一ID\r\n" + TextBetween(text, "?appid=", "&"));
    return;
  }
  RunProductScan(m, settings);
}

}  // namespace quorvel
