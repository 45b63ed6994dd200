#include "shop/results/apply_result.h"

#include "host/host_api.h"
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
