#include <cstdint>

#include "chat/order_results.h"
#include "storage/db_error.h"
#include "text/text_rules.h"
#include "host/host_api.h"
#include "shop/order_settlement.h"
#include "shop/orders.h"

namespace quorvel {
namespace {

// Blanks at both ends: the ASCII space and the ideographic space (A1 A1).
std::string TrimBlanks(std::string s) {
  for (;;) {
    if (!s.empty() && s.front() == ' ') {
      s.erase(0, 1);
    } else if (s.size() >= 2 && static_cast<unsigned char>(s[0]) == 0xA1 && static_cast<unsigned char>(s[1]) == 0xA1) {
      s.erase(0, 2);
    } else {
      break;
    }
  }
  for (;;) {
    if (!s.empty() && s.back() == ' ') {
      s.pop_back();
    } else if (s.size() >= 2 && static_cast<unsigned char>(s[s.size() - 2]) == 0xA1 &&
               static_cast<unsigned char>(s[s.size() - 1]) == 0xA1) {
      s.resize(s.size() - 2);
    } else {
      break;
    }
  }
  return s;
}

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

}  // namespace

std::string ResultCode(const std::string& text, const Product& product) {
  return TrimBlanks(TextBetween(text, product.codeLeft, product.codeRight));
}

ResultOutcome FinishOrder(const OrderResult& r, const Settings& settings, std::string& reason,
                          const AlsoWrite& also) {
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

ResultOutcome FailOrder(const OrderResult& r, const Settings& settings, std::string& reason,
                        const AlsoWrite& also) {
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

}  // namespace quorvel
