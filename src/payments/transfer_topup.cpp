#include "payments/transfer_topup.h"

#include <mutex>

#include "text/text_rules.h"
#include "host/host_api.h"
#include "host/json_document.h"
#include "notices/admin_notices.h"
#include "points/decimal_points.h"
#include "points/points_book.h"
#include "storage/database.h"
#include "settings/settings.h"
#include "storage/sqlite_db.h"

namespace quorvel {
namespace {

// Writes the points. Not done: the reason is in `error`.
PointsChange CreditTransfer(const Transfer& t, int64_t points) {
  PointsChange credit =
      CreditPoints(t.senderWxid, t.senderNickname, points, std::to_string(points), kLedgerTransfer, t.amount);
  if (credit.outcome == PointsOutcome::OverLimit) credit.error = "积分超出上限";
  return credit;
}

// The operator hears of each transfer left to go back to its payer.
void TellNotTaken(const Transfer& t, const std::string& why) {
  NoticeToAdmin("转账未收款：" + t.senderNickname + "（" + t.senderWxid + "）转账" + t.amount + "元\r原因：" + why +
                "\r这笔钱会在到期后自动退回给用户，无需处理。");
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
    TellNotTaken(t, "不是即时到账");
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
    TellNotTaken(t, std::string("兑换不到积分（") + reason + "）" +
                        (IsPositiveDecimal(ratio) ? "" : "，请在基础配置中把积分比例改为大于0的数字"));
    return;
  }
  const PointsChange credit = CreditTransfer(t, points);
  if (!credit.Done()) {
    host.AppendLogs("插件例子消息 | 转账积分写入失败，未收款：" + t.senderWxid + " 转账金额：" + t.amount + " 原因：" +
                    credit.error);
    // The payer is told the money was not taken and comes back by itself.
    if (credit.outcome == PointsOutcome::WriteFailed)
      host.SendTextMsg(t.robotWxid, t.senderWxid, "充值失败：系统繁忙，未收款\r\n这笔转账会在时间到期后自动退还");
    else if (credit.outcome == PointsOutcome::OverLimit)
      host.SendTextMsg(t.robotWxid, t.senderWxid, "充值失败：积分将超出上限，未收款\r\n这笔转账会在时间到期后自动退还");
    TellNotTaken(t, credit.outcome == PointsOutcome::OverLimit ? "用户积分将超出上限"
                                                               : "数据库繁忙，积分未能写入（" + credit.error + "）");
    return;
  }
  host.AcceptTransfer(t.robotWxid, t.senderWxid, t.payload);
  host.SendTextMsg(t.robotWxid, t.senderWxid, "充值成功！\r\n当前积分：" + credit.balance);
}

}  // namespace quorvel
