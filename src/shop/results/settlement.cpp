/*
 * Ends an order inside one database transaction and only afterwards messages the user, so nobody
 * is told of a change that was not committed. Fulfilment results reach CompleteOrder or
 * FailOrderWithRefund with a robot already given; SettleByHand rereads the order, finds the robot
 * and then goes through the same two. Neither of those two looks at the order's status, so the
 * caller must pick the right order first. An early return before the commit leaves the undoing to
 * the transaction guard.
 */
#include "shop/results/settlement.h"

#include "host/host_api.h"
#include "host/robots.h"
#include "points/points_book.h"
#include "storage/database.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"
#include "text/text_rules.h"

namespace quorvel {
namespace {

std::string OrderNotice(const std::string& reply, const StoredOrder& order) {
  return ReplacePlaceholders(reply, {{"【订单名称】", order.row.name}, {"【邀请码】", order.row.code}});
}

// Sets only the failure, since a new Settled already has the outcome Unwritable; changing that
// default would break this.
Settled Unwritable(DbError failure) {
  Settled s;
  s.failure = std::move(failure);
  return s;
}

// The order's new status and the write that belongs with it, then the commit;
// the first failure, taken before the guard rolls back.
DbResult EndOrder(Transaction& tx, const StoredOrder& order, const char* status, const AlsoWrite& also) {
  DbResult written = SetOrderStatus(order.rowid, status);
  // Each step runs only if the one before it succeeded. An empty `also` has to be skipped, because
  // calling an empty std::function throws.
  if (written && also) written = also();
  if (written) written = tx.Commit();
  return written;
}

}  // namespace

Settled CompleteOrder(const StoredOrder& order, const Settings& settings, const std::string& robotWxid,
                      const AlsoWrite& also) {
  {
    // The inner block ends the transaction before the message goes out, so a slow send does not
    // hold it open.
    Transaction tx(PluginDb());
    if (!tx.Active()) return Unwritable(tx.Failure());
    const DbResult ended = EndOrder(tx, order, kOrderCompleted, also);
    if (!ended) return Unwritable(ended.failure);
  }
  // Everything told comes from the order's own row: its user and its name.
  if (!robotWxid.empty())
    Host().SendTextMsg(robotWxid, order.row.wxid, OrderNotice(settings.replyOrderDone, order));
  Settled s;
  s.outcome = SettleOutcome::Done;
  return s;
}

Settled FailOrderWithRefund(const StoredOrder& order, const Settings& settings, const std::string& robotWxid,
                            const AlsoWrite& also) {
  Settled s;
  {
    Transaction tx(PluginDb());
    if (!tx.Active()) return Unwritable(tx.Failure());
    // The refund is what the order was charged, to the user who was charged it.
    const PointsChange refund = RefundOrder(order.row.wxid, order.row.price, order.row.code);
    // Leaves before the status is touched, so the order stays as it was and can be settled later.
    if (refund.outcome == PointsOutcome::OverLimit) {
      s.outcome = SettleOutcome::OverLimit;
      return s;
    }
    if (refund.outcome == PointsOutcome::WriteFailed) return Unwritable(refund.failure);
    // Shares the refund's transaction: if a refund of 50 is written but the status then fails,
    // neither is committed and a retry does not pay twice.
    const DbResult ended = EndOrder(tx, order, kOrderFailed, also);
    if (!ended) return Unwritable(ended.failure);
    // False here means that no points went back although nothing failed; the order still ends as
    // failed.
    s.refunded = refund.Done();
  }
  s.outcome = SettleOutcome::Done;
  HostApi& host = Host();
  if (!robotWxid.empty()) {
    host.SendTextMsg(robotWxid, order.row.wxid, OrderNotice(settings.replyOrderFailed, order));
    if (s.refunded)
      host.SendTextMsg(robotWxid, order.row.wxid,
                       "退款成功！\r退款积分：" + order.row.price + "\r订单邀请码：" + order.row.code);
  }
  // A user deleted since the order has no balance to pay back into; the
  // operator took that balance to 0 on purpose.
  if (!s.refunded)
    host.AppendLogs("插件例子消息 | 订单失败未退款，用户已删除：" + order.row.wxid + " 邀请码：" + order.row.code);
  return s;
}

Lookup RobotForOrder(const StoredOrder& order, std::string& robotWxid) {
  robotWxid.clear();
  const Lookup recorded = FindOrderRobot(order, robotWxid);
  if (recorded == Lookup::Failed) return recorded;
  if (recorded == Lookup::Missing || robotWxid.empty()) robotWxid = LastRobotSpoke();
  // Found is returned even when no robot is known, so callers must test the string for empty as
  // well.
  return Lookup::Found;
}

SettledByHand SettleByHand(int64_t rowid, const std::string& wxid, const std::string& code, ByHand action,
                           const Settings& settings) {
  SettledByHand done;
  // An alias into the returned value, so the caller gets the row as it was read, with its status
  // from before the settling.
  StoredOrder& order = done.order;
  const Lookup found = FindOrderById(rowid, order);
  switch (found) {
    case Lookup::Failed:
      // `kind` starts as Failed, so the paths that report a database error fill in only the
      // failure.
      done.failure = found.failure;
      return done;
    case Lookup::Missing:
      done.kind = SettledByHand::Kind::Gone;
      return done;
    case Lookup::Found:
      break;
  }
  // Another tool may have removed orders and a new one taken the rowid.
  if (order.row.wxid != wxid || order.row.code != code) {
    done.kind = SettledByHand::Kind::Gone;
    return done;
  }
  if (order.row.status != kOrderInProgress) {
    done.kind = SettledByHand::Kind::NotInProgress;
    return done;
  }
  std::string robot;
  const Lookup robotFound = RobotForOrder(order, robot);
  if (robotFound == Lookup::Failed) {
    done.failure = robotFound.failure;
    return done;
  }
  // Says that a robot was known, not that a message arrived; it is set before settling, so it
  // counts only when the kind is Done.
  done.told = !robot.empty();

  // No `also` is passed, so the transaction holds just the order's own writes.
  const Settled s = action == ByHand::Complete ? CompleteOrder(order, settings, robot)
                                               : FailOrderWithRefund(order, settings, robot);
  switch (s.outcome) {
    case SettleOutcome::Unwritable:
      done.failure = s.failure;
      return done;
    case SettleOutcome::OverLimit:
      done.kind = SettledByHand::Kind::OverLimit;
      return done;
    case SettleOutcome::Done:
      break;
  }
  done.kind = SettledByHand::Kind::Done;
  done.refunded = s.refunded;
  std::string line = action == ByHand::Complete ? "插件例子消息 | 订单已手动完成：" : "插件例子消息 | 订单已手动退款：";
  line += "邀请码：" + order.row.code + " 商品：" + order.row.name + " 用户：" + order.row.wxid;
  // The log names an amount only when points really went back.
  if (action == ByHand::Refund && s.refunded) line += " 退还积分：" + order.row.price;
  if (!done.told) line += " 未通知用户：不知道该用哪个机器人发送";
  Host().AppendLogs(line);
  return done;
}

}  // namespace quorvel
