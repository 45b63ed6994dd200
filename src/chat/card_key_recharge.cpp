#include "chat/card_key_recharge.h"

#include "host/host_api.h"
#include "shop/card_keys.h"
#include "storage/db_error.h"

namespace quorvel {
namespace {

// The key is left unused and the user told to send it again: a key that
// could not be read is neither missing nor used.
void ReplyKeyNotRedeemed(const PrivateMessage& m, const std::string& reason) {
  HostApi& host = Host();
  host.AppendLogs("插件例子消息 | 卡密充值失败，卡密未使用：" + m.senderWxid + " 卡密：" + m.text + " 原因：" + reason);
  host.SendTextMsg(m.robotWxid, m.senderWxid, "系统繁忙，卡密未使用，请稍后再发送");
}

}  // namespace

void RechargeByCardKey(const PrivateMessage& m) {
  HostApi& host = Host();
  CardKey key;
  const Lookup found = FindCardKey(m.text, key);
  switch (found) {
    case Lookup::Failed:
      ReplyKeyNotRedeemed(m, DbErrorLogText(found.failure));
      return;
    case Lookup::Missing:
      host.SendTextMsg(m.robotWxid, m.senderWxid, "卡密不存在！");
      return;
    case Lookup::Found:
      break;
  }
  if (key.status != kCardKeyUnused) {
    host.SendTextMsg(m.robotWxid, m.senderWxid, "卡密已被使用！");
    return;
  }
  const PointsChange credit = RedeemCardKey(m.text, key.faceValue, m.senderWxid, m.senderNickname);
  if (credit.outcome == PointsOutcome::OverLimit) {
    // The key stays unused for a later try.
    host.SendTextMsg(m.robotWxid, m.senderWxid, "卡密充值失败，请稍后再试");
    return;
  }
  if (!credit.Done()) {
    ReplyKeyNotRedeemed(m, credit.error);
    return;
  }
  host.SendTextMsg(m.robotWxid, m.senderWxid, "卡密充值成功！\r\n当前积分：" + credit.balance);
}

}  // namespace quorvel
