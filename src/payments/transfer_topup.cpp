#include "payments/transfer_topup.h"

#include <mutex>

#include "text/text_rules.h"
#include "host/host_api.h"
#include "host/json_document.h"
#include "points/decimal_points.h"
#include "points/points_book.h"
#include "storage/database.h"
#include "storage/settings.h"
#include "storage/sqlite_db.h"

namespace quorvel {
namespace {

// Writes the points; the new balance text, or false with the reason.
bool CreditTransfer(const Transfer& t, int64_t points, std::string& newBalance, std::string& reason) {
  SqliteDB& db = PluginDb();
  if (!db.IsOpen()) {
    reason = "数据库未打开";
    return false;
  }
  const PointsChange credit =
      CreditPoints(t.senderWxid, t.senderNickname, points, std::to_string(points), kLedgerTransfer, t.amount);
  newBalance = credit.balance;
  if (credit.outcome == PointsOutcome::OverLimit) reason = "积分超出上限";
  else if (!credit.Done()) reason = credit.error;
  return credit.Done();
}

}  // namespace

void HandleTransfer(const Transfer& t) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  const bool collect = SwitchOn("自动收款");
  const std::string ratio = ReadSetting("积分比例");
  GlobalSettings().pointsRatio = ratio;
  if (!collect) return;

  bool arrived = false, received = false;
  JsonDocument doc;
  if (doc.Parse(t.payload)) {
    arrived = doc.ReadText("is_arrived") == "1";
    received = doc.ReadText("is_received") == "1";
  }
  HostApi& host = Host();
  host.AppendLogs("插件例子消息 | 收到转账消息，用户昵称：" + t.robotWxid + " " + t.senderWxid + " 转账金额：" + t.amount +
                  " json：" + t.payload);
  if (t.robotWxid == t.senderWxid || t.robotWxid != t.recipientWxid || received) return;
  if (!arrived) {
    host.SendTextMsg(t.robotWxid, t.senderWxid, "充值失败转账不是即时到账\r\n这笔转账会在时间到期后自动退换回您的账户");
    return;
  }
  // Money is counted exactly from the decimal texts: a binary product of
  // 0.29 and 100 falls just short of 29.
  const int64_t points = PointsForAmount(t.amount, ratio);
  if (points <= 0) {
    // Taking the money for no points would cost the payer: it is left to
    // return to them.
    const char* reason = !IsPositiveDecimal(ratio)     ? "积分比例无效"
                         : !IsPositiveDecimal(t.amount) ? "转账金额无效"
                                                        : "金额折合不足1积分";
    host.AppendLogs("插件例子消息 | 转账未收款：" + t.senderWxid + " 转账金额：" + t.amount + " 积分比例：" + ratio +
                    " 原因：" + reason);
    host.SendTextMsg(t.robotWxid, t.senderWxid, "充值失败：这笔转账兑换不到积分，未收款\r\n这笔转账会在时间到期后自动退还");
    return;
  }
  std::string newBalance, reason;
  if (!CreditTransfer(t, points, newBalance, reason)) {
    host.AppendLogs("插件例子消息 | 转账积分写入失败，未收款：" + t.senderWxid + " 转账金额：" + t.amount + " 原因：" + reason);
    return;
  }
  host.AcceptTransfer(t.robotWxid, t.senderWxid, t.payload);
  host.SendTextMsg(t.robotWxid, t.senderWxid, "充值成功！\r\n当前积分：" + newBalance);
}

}  // namespace quorvel
