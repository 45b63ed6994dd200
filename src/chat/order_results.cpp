#include <cstdint>

#include "chat/product_scan.h"
#include "text/text_rules.h"
#include "host/host_api.h"
#include "points/points_book.h"
#include "storage/database.h"
#include "storage/sqlite_dataset.h"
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

std::string ResultCode(const PrivateMessage& m, const ProductRow& product) {
  return TrimBlanks(TextBetween(m.text, product.yqmz, product.yqmy));
}

struct HeldOrder {
  int64_t rowid = 0;
  OrderRow row;
};

// The first order the query finds for the code (its rowid, then the columns).
bool FindOrder(const char* sql, const std::string& code, HeldOrder& order) {
  SqliteDataset ds;
  OrderRow& r = order.row;
  return ds.Open(sql, PluginDb(), {code}) && ds.Next() && ds.ReadField(1, order.rowid) && ds.ReadField(2, r.wxid) &&
         ds.ReadField(3, r.nickname) && ds.ReadField(4, r.name) && ds.ReadField(5, r.price) &&
         ds.ReadField(6, r.code) && ds.ReadField(7, r.status) && ds.ReadField(8, r.time);
}

// Codes are reused by the fulfilment accounts, so a result applies to one
// order: the oldest holding the code that is still in progress.
bool FindOrderInProgress(const std::string& code, HeldOrder& order) {
  return FindOrder("SELECT rowid,* FROM 订单列表 WHERE 邀请码=? AND 状态='进行中' ORDER BY rowid LIMIT 1", code, order);
}

// A failure reported after the success still refunds: it applies to the latest
// order holding the code when that one is completed.
bool FindCompletedOrder(const std::string& code, HeldOrder& order) {
  return FindOrder("SELECT rowid,* FROM 订单列表 WHERE 邀请码=? ORDER BY rowid DESC LIMIT 1", code, order) &&
         order.row.status == "已完成";
}

bool SetOrderStatus(int64_t rowid, const char* status) {
  return PluginDb().Execute("UPDATE 订单列表 SET 状态=? WHERE rowid=?", {std::string(status), rowid});
}

// A result that applies to no order (repeated, or for no known order) changes
// nothing and tells no one.
void LogIgnoredResult(const char* kind, const std::string& code) {
  Host().AppendLogs("插件例子消息 | 订单结果已忽略（重复或无对应订单）：" + std::string(kind) + " 邀请码：" + code);
}

void LogUnwrittenResult(const char* kind, const std::string& code, const std::string& reason) {
  Host().AppendLogs("插件例子消息 | 订单结果写入失败，未处理：" + std::string(kind) + " 邀请码：" + code + " 原因：" +
                    reason);
}

}  // namespace

void FinishOrder(const PrivateMessage& m, const ProductRow& product, const Settings& settings) {
  const std::string code = ResultCode(m, product);
  HeldOrder order;
  if (!FindOrderInProgress(code, order)) {
    LogIgnoredResult("成功", code);
    return;
  }
  if (!SetOrderStatus(order.rowid, "已完成")) {
    LogUnwrittenResult("成功", code, PluginDb().ErrorText());
    return;
  }
  // Everything told comes from the order's own row: its user and its name.
  Host().SendTextMsg(m.robotWxid, order.row.wxid,
                     ReplacePlaceholders(settings.replyOrderDone, {{"【订单名称】", order.row.name}, {"【邀请码】", code}}));
}

void FailOrder(const PrivateMessage& m, const ProductRow& product, const Settings& settings) {
  const std::string code = ResultCode(m, product);
  HeldOrder order;
  if (!FindOrderInProgress(code, order) && !FindCompletedOrder(code, order)) {
    LogIgnoredResult("失败", code);
    return;
  }
  SqliteDB& db = PluginDb();
  Transaction tx(db);
  // The refund is what the order was charged, to the user who was charged it.
  const PointsChange refund = RefundOrder(order.row.wxid, order.row.price, code);
  if (refund.outcome == PointsOutcome::OverLimit || refund.outcome == PointsOutcome::WriteFailed) {
    // Left in its state, so the result can be sent again once it can be paid.
    LogUnwrittenResult("失败", code, refund.outcome == PointsOutcome::OverLimit ? "积分超出上限" : refund.error);
    return;
  }
  if (!SetOrderStatus(order.rowid, "已失败") || !tx.Commit()) {
    LogUnwrittenResult("失败", code, db.ErrorText());
    return;
  }
  HostApi& host = Host();
  host.SendTextMsg(m.robotWxid, order.row.wxid,
                   ReplacePlaceholders(settings.replyOrderFailed, {{"【订单名称】", order.row.name}, {"【邀请码】", code}}));
  if (refund.Done()) {
    host.SendTextMsg(m.robotWxid, order.row.wxid, "退款成功！\r退款积分：" + order.row.price + "\r订单邀请码：" + code);
  } else {
    // A user deleted since the order has no balance to pay back into; the
    // operator took that balance to 0 on purpose.
    host.AppendLogs("插件例子消息 | 订单失败未退款，用户已删除：" + order.row.wxid + " 邀请码：" + code);
  }
}

}  // namespace quorvel
