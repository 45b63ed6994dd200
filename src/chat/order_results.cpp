#include <cstdint>

#include "chat/product_scan.h"
#include "text/text_rules.h"
#include "host/host_api.h"
#include "points/points_book.h"
#include "shop/orders.h"
#include "storage/database.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"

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
  return found == Lookup::Found && order.row.status != kOrderCompleted ? Lookup::Missing : found;
}

// A result that applies to no order (repeated, or for no known order) changes
// nothing and tells no one.
void LogIgnoredResult(const char* kind, const std::string& code) {
  Host().AppendLogs("插件例子消息 | 订单结果已忽略（重复或无对应订单）：" + std::string(kind) + " 邀请码：" + code);
}

ResultOutcome Unwritable(std::string& reason) {
  reason = DatabaseFailureReason();
  return ResultOutcome::Unwritable;
}

}  // namespace

std::string ResultCode(const std::string& text, const ProductRow& product) {
  return TrimBlanks(TextBetween(text, product.yqmz, product.yqmy));
}

ResultOutcome FinishOrder(const OrderResult& r, const Settings& settings, std::string& reason) {
  StoredOrder order;
  const Lookup found = FindOrderInProgress(r.code, order);
  if (found == Lookup::Failed) return Unwritable(reason);
  if (found == Lookup::Missing) {
    LogIgnoredResult("成功", r.code);
    return ResultOutcome::Finished;
  }
  if (!SetOrderStatus(order.rowid, kOrderCompleted)) return Unwritable(reason);
  // Everything told comes from the order's own row: its user and its name.
  Host().SendTextMsg(r.robotWxid, order.row.wxid,
                     ReplacePlaceholders(settings.replyOrderDone, {{"【订单名称】", order.row.name}, {"【邀请码】", r.code}}));
  return ResultOutcome::Finished;
}

ResultOutcome FailOrder(const OrderResult& r, const Settings& settings, std::string& reason) {
  StoredOrder order;
  Lookup found = FindOrderInProgress(r.code, order);
  if (found == Lookup::Missing) found = FindCompletedOrder(r.code, order);
  if (found == Lookup::Failed) return Unwritable(reason);
  if (found == Lookup::Missing) {
    LogIgnoredResult("失败", r.code);
    return ResultOutcome::Finished;
  }
  SqliteDB& db = PluginDb();
  Transaction tx(db);
  if (!tx.Active()) return Unwritable(reason);
  // The refund is what the order was charged, to the user who was charged it.
  const PointsChange refund = RefundOrder(order.row.wxid, order.row.price, r.code);
  if (refund.outcome == PointsOutcome::OverLimit) {
    // Left in its state, so the result can be sent again once it can be paid.
    Host().AppendLogs("插件例子消息 | 订单结果写入失败，未处理：失败 邀请码：" + r.code + " 原因：积分超出上限");
    return ResultOutcome::Finished;
  }
  if (refund.outcome == PointsOutcome::WriteFailed) {
    reason = refund.error;
    return ResultOutcome::Unwritable;
  }
  if (!SetOrderStatus(order.rowid, kOrderFailed) || !tx.Commit()) return Unwritable(reason);
  HostApi& host = Host();
  host.SendTextMsg(r.robotWxid, order.row.wxid,
                   ReplacePlaceholders(settings.replyOrderFailed, {{"【订单名称】", order.row.name}, {"【邀请码】", r.code}}));
  if (refund.Done()) {
    host.SendTextMsg(r.robotWxid, order.row.wxid, "退款成功！\r退款积分：" + order.row.price + "\r订单邀请码：" + r.code);
  } else {
    // A user deleted since the order has no balance to pay back into; the
    // operator took that balance to 0 on purpose.
    host.AppendLogs("插件例子消息 | 订单失败未退款，用户已删除：" + order.row.wxid + " 邀请码：" + r.code);
  }
  return ResultOutcome::Finished;
}

}  // namespace quorvel
