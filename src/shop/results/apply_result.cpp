#include "shop/results/apply_result.h"

#include "host/host_api.h"
#include "notices/admin_notices.h"
#include "platform/code_page.h"
#include "shop/orders.h"
#include "storage/db_error.h"

namespace quorvel {
namespace {

// A failure reported after the success still refunds: it applies to the latest
// order holding the code when that one is completed.
Lookup FindCompletedOrder(const std::string& code, StoredOrder& order) {
  const Lookup found = FindLatestOrder(code, order);
  if (found == Lookup::Found && order.row.status != kOrderCompleted) return Lookup::Missing;
  return found;
}

// A result that applies to no order (repeated, or for no known order) changes
// nothing and tells no one.
void LogIgnoredResult(const char* kind, const std::string& code) {
  Host().AppendLogs("插件例子消息 | 订单结果已忽略（重复或无对应订单）：" + std::string(kind) + " 邀请码：" + code);
}

// The operator hears of each order the fulfilment account failed, through
// the robot that took it.
void TellFailedOrder(const StoredOrder& order, bool refunded) {
  std::string robot;
  if (RobotForOrder(order, robot) == Lookup::Failed) robot.clear();  // the robot that last spoke
  const OrderRow& o = order.row;
  std::string text = refunded ? "订单失败，已自动退款" : "订单失败，用户已删除，积分未退";
  text += "\r邀请码：" + o.code + "\r商品：" + o.name + "\r用户：" + o.nickname + "（" + o.wxid + "）";
  if (refunded) text += "\r退还积分：" + o.price;
  text += "\r无需处理；如果失败很多，请检查该商品的对接账号。";
  NoticeToAdmin(text, robot);
}

ResultOutcome Unwritable(const DbError& failure, std::string& reason) {
  reason = DbErrorLogText(failure);
  return ResultOutcome::Unwritable;
}

ResultOutcome FinishOrder(const OrderResult& r, const Settings& settings, std::string& reason, const AlsoWrite& also) {
  StoredOrder order;
  const Lookup found = FindOrderInProgress(r.code, order);
  if (found == Lookup::Failed) return Unwritable(found.failure, reason);
  if (found == Lookup::Missing) {
    LogIgnoredResult("成功", r.code);
    return ResultOutcome::Finished;
  }
  const Settled settled = CompleteOrder(order, settings, r.robotWxid, also);
  if (settled.outcome != SettleOutcome::Unwritable) return ResultOutcome::Finished;
  return Unwritable(settled.failure, reason);
}

ResultOutcome FailOrder(const OrderResult& r, const Settings& settings, std::string& reason, const AlsoWrite& also) {
  StoredOrder order;
  Lookup found = FindOrderInProgress(r.code, order);
  if (found == Lookup::Missing) found = FindCompletedOrder(r.code, order);
  if (found == Lookup::Failed) return Unwritable(found.failure, reason);
  if (found == Lookup::Missing) {
    LogIgnoredResult("失败", r.code);
    return ResultOutcome::Finished;
  }
  const Settled settled = FailOrderWithRefund(order, settings, r.robotWxid, also);
  switch (settled.outcome) {
    case SettleOutcome::Done:
      TellFailedOrder(order, settled.refunded);
      break;
    case SettleOutcome::OverLimit:
      // Left in its state, so the result can be sent again once it can be paid.
      Host().AppendLogs("插件例子消息 | 订单结果写入失败，未处理：失败 邀请码：" + r.code + " 原因：积分超出上限");
      break;
    case SettleOutcome::Unwritable:
      return Unwritable(settled.failure, reason);
  }
  return ResultOutcome::Finished;
}

}  // namespace

ResultOutcome ApplyOrderResult(const OrderResult& result, const Settings& settings, std::string& reason,
                               const AlsoWrite& also) {
  // Every stored code was GBK text: one that is not names no order. Kept, it
  // would fail the same way for ever, and every result behind it would wait.
  std::string utf8;
  if (!GbkToUtf8(result.code, utf8)) {
    LogIgnoredResult(result.success ? "成功" : "失败", result.code);
    return ResultOutcome::Finished;
  }
  return result.success ? FinishOrder(result, settings, reason, also) : FailOrder(result, settings, reason, also);
}

}  // namespace quorvel
