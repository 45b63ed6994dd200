/*
 * Changes a user's points or ends an order by hand from the operator's chat, in two steps. The Ask
 * functions check the command, read the database and leave a PendingChange with AwaitConfirmation,
 * then send a question showing what would happen; they write no points and no order. CarryOut
 * later does the held change, and what was read for the question may have moved on by then, so
 * outcomes such as Stale, Exists and NotInProgress are answered without trying again. Every path
 * ends in a reply to the operator, and a database failure is logged as well.
 */
#include "chat/admin_changes.h"

#include <cstdint>
#include <vector>

#include "host/host_api.h"
#include "host/robots.h"
#include "points/points_book.h"
#include "shop/orders.h"
#include "storage/db_error.h"
#include "text/gbk_text.h"
#include "text/text_rules.h"

namespace quorvel {
namespace {

// The ledger row of a change made in chat says so before the operator's reason.
const char kChatReasonMark[] = "聊天：";

// Several orders in progress under one code are listed up to this many.
constexpr size_t kMaxInProgressListed = 10;

// The database's own words go to the log; the operator reads ours.
void ReplyDatabaseFailed(const PrivateMessage& m, const std::string& logWhat, const DbError& failure,
                         const std::string& unchanged) {
  Host().AppendLogs("插件例子消息 | " + logWhat + " 原因：" + DbErrorLogText(failure));
  // The caller's text is a bare clause such as “积分未调整”, because the commas around it are added
  // here.
  AnswerOperator(m, "数据库暂时不能读写（可能被其他程序占用），" + unchanged + "，请稍后再试。");
}

// Any outcome but TooFew gets the upper-limit wording, so this suits only TooFew and OverLimit.
std::string RangeRefusal(PointsOutcome outcome, const std::string& balance) {
  if (outcome == PointsOutcome::TooFew) return "调整后积分不能小于0：该用户当前积分为" + balance + "，积分未调整。";
  return "调整后积分不能超过2147483647：该用户当前积分为" + balance + "，积分未调整。";
}

// Zero is refused too. The value may have been written even when the answer is false, so use it
// only after true.
bool PositiveNumber(const std::string& text, int64_t& value) { return WholeNumberText(text, value) && value > 0; }

const char* ActionName(ByHand action) { return action == ByHand::Complete ? "手动完成" : "手动退款"; }

std::string OrderLines(const StoredOrder& order) {
  const OrderRow& r = order.row;
  std::string text = "邀请码：" + r.code + "\r\n商品：" + r.name + "\r\n用户：" + r.wxid;
  if (!r.nickname.empty()) text += "（" + r.nickname + "）";
  return text;
}

// As the orders page asks it.
std::string OrderQuestion(ByHand action, const StoredOrder& order, const std::string& robot) {
  // An empty robot means nobody can tell the user: the promise of a notice is left out and a
  // warning takes its place, but the change can still be confirmed.
  std::string text = action == ByHand::Complete ? "将手动完成这个订单：\r\n" : "将给这个订单手动退款：\r\n";
  text += OrderLines(order);
  if (action == ByHand::Complete) {
    text += "\r\n订单将设为“已完成”";
    text += robot.empty() ? "。" : "，并给用户发送订单成功的通知。";
  } else {
    text += "\r\n订单将设为“已失败”，退还用户" + IntText(TextToInt(order.row.price)) + "积分";
    text += robot.empty() ? "。" : "，并给用户发送订单失败和退款的通知。";
  }
  if (robot.empty()) text += "\r\n注意：不知道该用哪个机器人通知用户，用户不会收到通知。";
  return text + "\r\n" + kConfirmLine;
}

// Writes the confirmed points change. An existing user's change goes with the balance the operator
// was shown, so a Stale outcome can be answered with the new balance; a new user has no such
// balance, and Exists plays that part.
void CarryOutPoints(const PrivateMessage& m, const PendingChange& c) {
  const std::string reason = kChatReasonMark + c.reason;
  const bool adding = c.change > 0;
  // The change carries its sign, -100 for a deduction of 100; the replies name the direction in
  // words, so they show 100.
  const std::string amount = std::to_string(adding ? c.change : -c.change);
  const PointsChange done = c.kind == PendingChange::Kind::NewUser
                                ? CreateUserWithCredit(c.wxid, "", c.change, reason)
                                : AdjustPoints(c.wxid, c.change, reason, c.balanceShown);
  switch (done.outcome) {
    case PointsOutcome::Done:
      if (c.kind == PendingChange::Kind::NewUser)
        AnswerOperator(m, "已新建用户" + c.wxid + "并加" + amount + "积分，当前积分：" + done.balance + "。");
      else if (adding)
        AnswerOperator(m, "已给用户" + c.wxid + "加" + amount + "积分，当前积分：" + done.balance + "。");
      else
        AnswerOperator(m, "已扣除用户" + c.wxid + "的" + amount + "积分，当前积分：" + done.balance + "。");
      return;
    case PointsOutcome::Stale:
      AnswerOperator(m, "该用户的积分刚刚变为" + done.balance + "，积分未调整，请重新发送指令。");
      return;
    case PointsOutcome::Exists:
      AnswerOperator(m, "该用户刚刚有了积分（当前积分" + done.balance + "），积分未调整，请重新发送指令。");
      return;
    case PointsOutcome::NoUser:
      AnswerOperator(m, "该用户已不存在，积分未调整。");
      return;
    case PointsOutcome::TooFew:
    case PointsOutcome::OverLimit:
      AnswerOperator(m, RangeRefusal(done.outcome, c.balanceShown));
      return;
    case PointsOutcome::WriteFailed:
      // The one outcome that reaches the failure reply below; the others have returned.
      break;
  }
  ReplyDatabaseFailed(m, "聊天调整积分失败：" + c.wxid, done.failure, "积分未调整");
}

void CarryOutOrder(const PrivateMessage& m, const PendingChange& c, const Settings& settings) {
  // Several orders can share one code, so the rowid goes along to name the one that was confirmed.
  const SettledByHand done = SettleByHand(c.rowid, c.wxid, c.code, c.action, settings);
  switch (done.kind) {
    case SettledByHand::Kind::Done:
      break;
    case SettledByHand::Kind::Gone:
      AnswerOperator(m, "这个订单已不在数据库中，订单未改变。");
      return;
    case SettledByHand::Kind::NotInProgress:
      AnswerOperator(m, "这个订单的状态刚刚变为“" + done.order.row.status + "”，订单未改变。");
      return;
    case SettledByHand::Kind::OverLimit:
      AnswerOperator(m, "退款后该用户的积分将超过2147483647，订单未改变。");
      return;
    case SettledByHand::Kind::Failed:
      ReplyDatabaseFailed(m, std::string("聊天") + ActionName(c.action) + "失败：邀请码：" + c.code, done.failure,
                          "订单未改变");
      return;
  }
  std::string text = c.action == ByHand::Complete ? "订单已手动完成，状态为“已完成”。\r\n"
                                                  : "订单已手动退款，状态为“已失败”。\r\n";
  text += OrderLines(done.order);
  // A refund can end the order without returning points, when the user has been deleted; the reply
  // must say which of the two happened.
  if (c.action == ByHand::Refund)
    text += done.refunded ? "\r\n已退还用户" + IntText(TextToInt(done.order.row.price)) + "积分。"
                          : "\r\n该用户已被删除，没有退还积分。";
  text += done.told ? "\r\n已通知用户。" : "\r\n用户没有收到通知：不知道该用哪个机器人发送。";
  AnswerOperator(m, text);
}

}  // namespace

void AnswerOperator(const PrivateMessage& m, const std::string& text) {
  Host().SendTextMsg(m.robotWxid, m.senderWxid, text);
}

// Works out a points change and asks about it. For a balance of 100 and a deduction of 30, the
// change held is -30 and the question shows 100 now and 70 after.
void AskPointsChange(const PrivateMessage& m, const AdminCommand& c) {
  const bool adding = c.word == AdminWord::AddPoints;
  const char* word = adding ? "加积分" : "扣积分";
  const std::string usage = std::string("用法：") + word + " wxid 积分 原因，例如：" + word + " wxid_abc 100 " +
                            (adding ? "补偿" : "误充");
  // The wxid, the points and at least one word of reason are needed. More words are accepted,
  // since the reason is taken from afterTwo and not from the third argument.
  if (c.args.size() < 3) {
    AnswerOperator(m, usage);
    return;
  }
  const std::string& wxid = c.args[0];
  int64_t points = 0;
  if (!PositiveNumber(c.args[1], points)) {
    AnswerOperator(m, "积分必须是正整数，积分未调整。\r\n" + usage);
    return;
  }
  const std::string& reason = c.afterTwo;
  // Characters are counted, not bytes: a Chinese character takes two bytes in GBK, so 50 of them
  // fill 100.
  const size_t chars = GbkCharCount(reason);
  if (chars > kMaxAdjustReasonChars) {
    AnswerOperator(m, "原因最多50个字，现在有" + std::to_string(chars) + "个字，积分未调整。");
    return;
  }
  std::string before;
  const Lookup found = FindUserPoints(wxid, before);
  if (found == Lookup::Failed) {
    ReplyDatabaseFailed(m, "聊天调整积分未完成，数据库不可读：" + wxid, found.failure, "积分未调整");
    return;
  }
  PendingChange change;
  change.wxid = wxid;
  change.reason = reason;
  change.change = adding ? points : -points;
  if (found == Lookup::Missing) {
    // Only adding can create a user; a deduction has nothing to take from.
    if (!adding) {
      AnswerOperator(m, "没有找到用户" + wxid + "（从未充值过），积分未调整。");
      return;
    }
    if (!CreditFits(0, points)) {
      AnswerOperator(m, "调整后积分不能超过2147483647，积分未调整。");
      return;
    }
    change.kind = PendingChange::Kind::NewUser;
    // Held before the question is sent, so a quick answer finds the change waiting.
    AwaitConfirmation(change, NowLocal());
    AnswerOperator(m, "用户" + wxid + "还没有积分记录，将新建这个用户并加" + std::to_string(points) + "积分\r\n调整后积分：" +
                 std::to_string(points) + "\r\n原因：" + reason + "\r\n" + kConfirmLine);
    return;
  }
  std::string after;
  const PointsOutcome fits = AdjustedBalance(before, change.change, after);
  if (fits != PointsOutcome::Done) {
    AnswerOperator(m, RangeRefusal(fits, before));
    return;
  }
  change.kind = PendingChange::Kind::Points;
  // Kept for CarryOutPoints, which hands it to AdjustPoints as the balance the operator agreed to.
  change.balanceShown = before;
  AwaitConfirmation(change, NowLocal());
  const std::string what = adding ? "将给用户" + wxid + "加" + std::to_string(points) + "积分"
                                  : "将扣除用户" + wxid + "的" + std::to_string(points) + "积分";
  AnswerOperator(m, what + "\r\n当前积分：" + before + "，调整后：" + after + "\r\n原因：" + reason + "\r\n" + kConfirmLine);
}

// Finds the one order in progress that the command means and asks about it. Several under one code
// are listed instead, and nothing is held until the command comes again with a number.
void AskOrderEnd(const PrivateMessage& m, const AdminCommand& c) {
  const ByHand action = c.word == AdminWord::CompleteOrder ? ByHand::Complete : ByHand::Refund;
  const char* word = action == ByHand::Complete ? "完成订单" : "退款订单";
  if (c.args.empty() || c.args.size() > 2) {
    AnswerOperator(m, std::string("用法：") + word + " 邀请码，例如：" + word + " ABC123");
    return;
  }
  const std::string& code = c.args[0];
  std::vector<StoredOrder> orders;
  // One more than are listed, to know whether there are more.
  const DbResult read = OrdersInProgressWithCode(code, kMaxInProgressListed + 1, orders);
  if (!read) {
    ReplyDatabaseFailed(m, std::string("聊天") + ActionName(action) + "未完成，数据库不可读：邀请码：" + code,
                        read.failure, "订单未改变");
    return;
  }
  if (orders.empty()) {
    // Looked up only to word the refusal: either the code has no order, or its latest one is no
    // longer in progress.
    StoredOrder latest;
    const Lookup found = FindLatestOrder(code, latest);
    if (found == Lookup::Failed) {
      ReplyDatabaseFailed(m, std::string("聊天") + ActionName(action) + "未完成，数据库不可读：邀请码：" + code,
                          found.failure, "订单未改变");
      return;
    }
    if (found == Lookup::Missing)
      AnswerOperator(m, "没有邀请码为“" + code + "”的订单，订单未改变。");
    else
      AnswerOperator(m, "邀请码为“" + code + "”的订单没有进行中的（最近一个的状态是“" + latest.row.status +
                   "”），只有进行中的订单可以" + ActionName(action) + "。");
    return;
  }
  // Stays 0 when a single order was found and no number was given.
  size_t chosen = 0;
  if (c.args.size() == 2) {
    int64_t number = 0;
    // The positive check comes first, so the cast to size_t never meets a negative number.
    if (!PositiveNumber(c.args[1], number) || static_cast<size_t>(number) > orders.size()) {
      AnswerOperator(m, "编号“" + c.args[1] + "”不对：邀请码为“" + code + "”的进行中订单编号是1到" +
                   std::to_string(orders.size()) + "，订单未改变。");
      return;
    }
    // Listed numbers start at 1, so “2” picks orders[1].
    chosen = static_cast<size_t>(number) - 1;
  } else if (orders.size() > 1) {
    // Eleven rows read give “超过10个，前10个：”, three give “3个：”. The count is worded before the resize
    // below drops the eleventh.
    std::string text = "邀请码为“" + code + "”的进行中订单有" +
                       (orders.size() > kMaxInProgressListed ? "超过" + std::to_string(kMaxInProgressListed) + "个，前"
                                                         : std::to_string(orders.size()) + "个：");
    if (orders.size() > kMaxInProgressListed) {
      text += std::to_string(kMaxInProgressListed) + "个：";
      orders.resize(kMaxInProgressListed);
    }
    for (size_t i = 0; i < orders.size(); ++i) {
      const OrderRow& r = orders[i].row;
      text += "\r\n" + std::to_string(i + 1) + ". " + r.name + " " + r.wxid + " " + r.time;
    }
    text += std::string("\r\n请在指令后加上编号，例如：") + word + " " + code + " 2";
    AnswerOperator(m, text);
    return;
  }
  const StoredOrder& order = orders[chosen];
  std::string robot;
  const Lookup robotFound = RobotForOrder(order, robot);
  // Only a failed read stops here; with no robot found, OrderQuestion gives its warning.
  if (robotFound == Lookup::Failed) {
    ReplyDatabaseFailed(m, std::string("聊天") + ActionName(action) + "未完成，数据库不可读：邀请码：" + code,
                        robotFound.failure, "订单未改变");
    return;
  }
  PendingChange change;
  change.kind = PendingChange::Kind::Order;
  // The order's keys are held, not its status or price: SettleByHand reports at confirmation
  // whether it is still in progress.
  change.rowid = order.rowid;
  change.wxid = order.row.wxid;
  change.code = order.row.code;
  change.action = action;
  AwaitConfirmation(change, NowLocal());
  AnswerOperator(m, OrderQuestion(action, order, robot));
}

// Both NewUser and Points go to CarryOutPoints; settings matter only to an order.
void CarryOut(const PrivateMessage& m, const PendingChange& change, const Settings& settings) {
  if (change.kind == PendingChange::Kind::Order)
    CarryOutOrder(m, change, settings);
  else
    CarryOutPoints(m, change);
}

}  // namespace quorvel
