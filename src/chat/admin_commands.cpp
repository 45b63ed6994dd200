/*
 * Answers the operator's private messages. HandleAdminMessage lets only the configured
 * administrator through, settles a “确认” against the change that is waiting, and otherwise parses
 * the text and passes the command to Run. The Reply functions read first and build one answer
 * afterwards, so a failed read gives a notice instead of half the figures. Changes of points and
 * orders are not made on the command itself: they are asked about first and reach CarryOut through
 * a later message.
 */
#include "chat/admin_commands.h"

#include <cstdint>

#include "chat/admin_changes.h"
#include "chat/admin_confirmation.h"
#include "host/host_api.h"
#include "platform/clock.h"
#include "points/points_ledger.h"
#include "points/users.h"
#include "shop/card_keys.h"
#include "shop/orders.h"
#include "shop/overdue_orders.h"
#include "shop/shop_figures.h"
#include "storage/db_error.h"
#include "text/gbk_text.h"

namespace quorvel {
namespace {

constexpr int kTextMessageType = 1;

// Caps on the rows in one answer. The order lists get the full count separately and can say how
// many were left out; the user list asks for one row beyond its cap instead.
constexpr size_t kMaxOverdueListed = 10;
constexpr size_t kMaxUsersListed = 5;
constexpr size_t kLedgerRowsShown = 5;
constexpr size_t kMaxOrdersShown = 10;

// The reason goes to the log and the operator gets a general notice. Callers return right after
// it.
void ReplyReadFailed(const PrivateMessage& m, const char* command, const DbError& failure) {
  Host().AppendLogs(std::string("插件例子消息 | 管理指令“") + command + "”未完成，数据库不可读 原因：" +
                    DbErrorLogText(failure));
  AnswerOperator(m, "数据库暂时不能读取（可能被其他程序占用），请稍后再试。");
}

// Kept by hand beside the parser's kWords: a new command word needs a line here too.
std::string HelpText() {
  return "管理指令（只有管理员可用）：\r\n"
         "今日统计\r\n"
         "超时订单\r\n"
         "查用户 wxid_abc（wxid、昵称或邀请码）\r\n"
         "查订单 ABC123\r\n"
         "加积分 wxid_abc 100 补偿\r\n"
         "扣积分 wxid_abc 50 误充\r\n"
         "完成订单 ABC123\r\n"
         "退款订单 ABC123\r\n"
         "卡密库存\r\n"
         "加积分、扣积分、完成订单、退款订单要再回复“确认”才执行。";
}

void ReplyToday(const PrivateMessage& m) {
  // Taken once, so both reads below are for the same day even if midnight passes between them.
  const LocalDateTime now = NowLocal();
  const ShopFigures figures = ReadShopFigures(now);
  if (!figures.read) {
    ReplyReadFailed(m, "今日统计", figures.failure);
    return;
  }
  int64_t newUsers = 0;
  const DbResult counted = CountNewUsers(now, newUsers);
  if (!counted) {
    ReplyReadFailed(m, "今日统计", counted.failure);
    return;
  }
  // Only the figures taken from `t` are the day's; the user count and the points held come from
  // `figures` itself.
  const PeriodFigures& t = figures.today;
  AnswerOperator(m, "今日统计：\r\n新用户：" + std::to_string(newUsers) +
               "\r\n转账收入：" + YuanText(t.transferFen) + "元\r\n卡密积分：" + std::to_string(t.cardKeyPoints) +
               "\r\n订单：" + std::to_string(t.orders) + "（已完成" + std::to_string(t.completed) + "，已失败" +
               std::to_string(t.failed) + "，进行中" + std::to_string(t.inProgress) + "）\r\n扣除积分：" +
               std::to_string(t.charged) + "，退还积分：" + std::to_string(t.refunded) + "\r\n用户数：" +
               std::to_string(figures.users) + "，积分余额合计：" + std::to_string(figures.pointsHeld));
}

void ReplyOverdue(const PrivateMessage& m) {
  const LocalDateTime now = NowLocal();
  const int hours = OrderTimeoutHours();
  std::vector<StoredOrder> orders;
  int64_t total = 0;
  const DbResult read = OldestOverdueOrders(now, hours, kMaxOverdueListed, orders, total);
  if (!read) {
    ReplyReadFailed(m, "超时订单", read.failure);
    return;
  }
  const std::string limit = "（进行中超过" + std::to_string(hours) + "小时）";
  if (orders.empty()) {
    AnswerOperator(m, "没有超时订单" + limit + "。");
    return;
  }
  std::string text = "超时订单" + limit + "共" + std::to_string(total) + "个，等得最久的在前：";
  for (size_t i = 0; i < orders.size(); ++i) {
    const OrderRow& r = orders[i].row;
    LocalDateTime taken;
    std::string waited;
    // An order whose stored time cannot be parsed is still listed, just without its wait. The
    // division drops the remainder: 7199 seconds show as 1 hour.
    if (ParseTimeText(r.time, taken)) waited = " 已等" + std::to_string((LocalSeconds(now) - LocalSeconds(taken)) / 3600) + "小时";
    text += "\r\n" + std::to_string(i + 1) + ". " + r.code + " " + r.name + " " + r.wxid + waited;
  }
  // With 13 overdue and 10 listed this is 3. The cast keeps the subtraction signed whatever the
  // width of size_t.
  const int64_t more = total - static_cast<int64_t>(orders.size());
  if (more > 0) text += "\r\n还有" + std::to_string(more) + "个，请在订单列表中查看。";
  AnswerOperator(m, text);
}

// The wxid stays visible beside a nickname, as it is what 加积分 and 扣积分 take.
std::string UserName(const UserRow& u) { return u.nickname.empty() ? u.wxid : u.wxid + "（" + u.nickname + "）"; }

// Searches with the whole rest of the line, not one word, so a nickname holding blanks can be
// found.
void ReplyUsers(const PrivateMessage& m, const AdminCommand& c) {
  if (c.rest.empty()) {
    AnswerOperator(m, "用法：查用户 wxid、昵称或邀请码（写其中一部分也可以），例如：查用户 wxid_abc");
    return;
  }
  std::vector<UserRow> users;
  // Six rows are asked for and at most five listed: a sixth shows that there are more without a
  // separate count.
  const DbResult read = FindUsers(c.rest, kMaxUsersListed + 1, users);
  if (!read) {
    ReplyReadFailed(m, "查用户", read.failure);
    return;
  }
  if (users.empty()) {
    AnswerOperator(m, "没有找到wxid、昵称或邀请码含有“" + c.rest + "”的用户。");
    return;
  }
  // A wxid typed in full names its user, even when longer ones hold it.
  if (users.size() == 1 || users[0].wxid == c.rest) {
    // Also reached with several rows when the first one's wxid is exactly the text typed, so it
    // depends on the order FindUsers returns them in.
    const UserRow& u = users[0];
    std::vector<LedgerRow> rows;
    const DbResult ledger = LastLedgerRows(u.wxid, kLedgerRowsShown, rows);
    if (!ledger) {
      ReplyReadFailed(m, "查用户", ledger.failure);
      return;
    }
    std::string text = "用户：" + UserName(u) + "\r\n积分：" + u.points;
    if (!u.status.empty()) text += "\r\n状态：" + u.status;
    if (!u.code.empty()) text += "\r\n最近的邀请码：" + u.code;
    if (rows.empty()) {
      text += "\r\n没有积分明细。";
    } else {
      text += "\r\n最近" + std::to_string(rows.size()) + "条积分明细：";
      for (const LedgerRow& r : rows) {
        text += "\r\n" + r.time + " " + r.kind + " " + r.change + " 余额" + r.balance;
        if (!r.reference.empty()) text += " " + r.reference;
      }
    }
    AnswerOperator(m, text);
    return;
  }
  // The extra row is cut off before listing, and the heading then reads “找到超过5个用户，前5个：”.
  const bool more = users.size() > kMaxUsersListed;
  if (more) users.resize(kMaxUsersListed);
  std::string text = "找到" + std::string(more ? "超过" : "") + std::to_string(more ? kMaxUsersListed : users.size()) +
                     "个用户" + (more ? "，前" + std::to_string(kMaxUsersListed) + "个：" : "：");
  for (size_t i = 0; i < users.size(); ++i)
    text += "\r\n" + std::to_string(i + 1) + ". " + UserName(users[i]) + " 积分：" + users[i].points;
  text += more ? "\r\n请写得更完整些，只找到一个用户时会显示积分明细。" : "\r\n只找到一个用户时会显示积分明细。";
  AnswerOperator(m, text);
}

void ReplyOrders(const PrivateMessage& m, const AdminCommand& c) {
  // A code is a single word, so a second word gets the usage line rather than being ignored.
  if (c.args.size() != 1) {
    AnswerOperator(m, "用法：查订单 邀请码，例如：查订单 ABC123");
    return;
  }
  const std::string& code = c.args[0];
  std::vector<StoredOrder> orders;
  int64_t total = 0;
  const DbResult read = OrdersWithCode(code, kMaxOrdersShown, orders, total);
  if (!read) {
    ReplyReadFailed(m, "查订单", read.failure);
    return;
  }
  if (orders.empty()) {
    AnswerOperator(m, "没有邀请码为“" + code + "”的订单。");
    return;
  }
  std::string text = "邀请码为“" + code + "”的订单共" + std::to_string(total) + "个：";
  for (size_t i = 0; i < orders.size(); ++i) {
    const OrderRow& r = orders[i].row;
    text += "\r\n" + std::to_string(i + 1) + ". " + r.name + " " + r.price + "积分 " + r.wxid + " " + r.status + " " +
            r.time;
  }
  const int64_t more = total - static_cast<int64_t>(orders.size());
  if (more > 0) text += "\r\n还有" + std::to_string(more) + "个，请在订单列表中查看。";
  AnswerOperator(m, text);
}

void ReplyCardKeyStock(const PrivateMessage& m) {
  std::vector<UnusedCardKeys> stock;
  const DbResult read = CountUnusedCardKeys(stock);
  if (!read) {
    ReplyReadFailed(m, "卡密库存", read.failure);
    return;
  }
  if (stock.empty()) {
    AnswerOperator(m, "没有未使用的卡密。");
    return;
  }
  std::string text = "未使用的卡密：";
  // Adds up keys, not their values: 3 keys of one face value and 2 of another give 5.
  int64_t total = 0;
  for (const UnusedCardKeys& keys : stock) {
    text += "\r\n面值" + keys.faceValue + "：" + std::to_string(keys.count) + "张";
    total += keys.count;
  }
  AnswerOperator(m, text + "\r\n共" + std::to_string(total) + "张");
}

// There is no default case, so a compiler that warns about unhandled enum values points here when
// AdminWord grows.
void Run(const PrivateMessage& m, const AdminCommand& c) {
  switch (c.word) {
    case AdminWord::Help: AnswerOperator(m, HelpText()); return;
    case AdminWord::Today: ReplyToday(m); return;
    case AdminWord::Overdue: ReplyOverdue(m); return;
    case AdminWord::FindUser: ReplyUsers(m, c); return;
    case AdminWord::FindOrders: ReplyOrders(m, c); return;
    case AdminWord::AddPoints:
    case AdminWord::TakePoints: AskPointsChange(m, c); return;
    case AdminWord::CompleteOrder:
    case AdminWord::RefundOrder: AskOrderEnd(m, c); return;
    case AdminWord::CardKeyStock: ReplyCardKeyStock(m); return;
  }
}

}  // namespace

bool HandleAdminMessage(const PrivateMessage& m, const Settings& settings) {
  // An empty administrator id matches no one. Messages from others leave before the drop below, so
  // they cannot cancel the operator's question.
  if (settings.adminId.empty() || m.senderWxid != settings.adminId) return false;
  // The word must be the whole text once trimmed: “确认 100” confirms nothing and drops the waiting
  // change.
  if (m.type == kTextMessageType && TrimTypedText(m.text) == "确认") {
    PendingChange change;
    // The slot is emptied whatever the result, so a second “确认” cannot repeat a change. `change`
    // is filled only for Ready, which still holds at exactly 120 seconds.
    switch (TakeConfirmed(NowLocal(), change)) {
      case Waiting::Nothing:
        AnswerOperator(m, "没有等待确认的指令。");
        return true;
      case Waiting::Lapsed:
        AnswerOperator(m, "上一个指令已超过2分钟没有确认，已作废，没有执行。请重新发送指令。");
        return true;
      case Waiting::Ready:
        CarryOut(m, change, settings);
        return true;
    }
  }
  // Any other message of the operator's: a question waiting lapses unsaid.
  DropWaitingChange();
  // Tested after the drop, so a message of another type cancels the question too. The drop must
  // also stay ahead of Run, or it would remove the question a new command has just asked.
  if (m.type != kTextMessageType) return false;
  const std::optional<AdminCommand> command = ParseAdminCommand(m.text);
  // The operator's other texts go on to the ordinary commands, such as 菜单.
  if (!command) return false;
  Run(m, *command);
  return true;
}

}  // namespace quorvel
