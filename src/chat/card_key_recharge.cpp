#include "chat/card_key_recharge.h"

#include "text/text_rules.h"
#include "host/host_api.h"
#include "points/decimal_points.h"
#include "points/points_book.h"
#include "storage/database.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"

namespace quorvel {
namespace {

// Credits the key's face value and marks the key used, in one transaction.
// WriteFailed carries the database's reason; nothing was written then.
PointsChange CreditKey(const PrivateMessage& m, const std::string& faceValue) {
  SqliteDB& db = PluginDb();
  Transaction tx(db);
  if (!tx.Active()) return PointsChange{PointsOutcome::WriteFailed, "", DatabaseFailureReason()};
  // A first credit keeps the face value as it was stored.
  PointsChange credit =
      CreditPoints(m.senderWxid, m.senderNickname, PointsValue(faceValue), faceValue, kLedgerCardKey, m.text);
  if (!credit.Done()) return credit;
  if (!db.Execute("UPDATE kmxx SET zt='已使用',wxid=?,name=? WHERE km=?", {m.senderWxid, m.senderNickname, m.text}) ||
      !tx.Commit())
    return PointsChange{PointsOutcome::WriteFailed, "", DatabaseFailureReason()};
  return credit;
}

// The key is left unused and the user told to send it again: a key that
// could not be read is neither missing nor used.
void ReplyKeyNotRedeemed(const PrivateMessage& m, const std::string& reason) {
  HostApi& host = Host();
  host.AppendLogs("插件例子消息 | 卡密充值失败，卡密未使用：" + m.senderWxid + " 卡密：" + m.text + " 原因：" + reason);
  host.SendTextMsg(m.robotWxid, m.senderWxid, "系统繁忙，卡密未使用，请稍后再发送");
}

}  // namespace

void RedeemCardKey(const PrivateMessage& m) {
  HostApi& host = Host();
  SqliteDataset keys;
  if (!keys.Open("SELECT zt,mr FROM kmxx WHERE km=?", PluginDb(), {m.text}) || !keys.First()) {
    ReplyKeyNotRedeemed(m, DatabaseFailureReason());
    return;
  }
  if (keys.Count() == 0) {
    host.SendTextMsg(m.robotWxid, m.senderWxid, "卡密不存在！");
    return;
  }
  std::string status, faceValue;
  const Lookup found = keys.NextRow();
  if (found != Lookup::Found || !keys.ReadField("zt", status) || !keys.ReadField("mr", faceValue)) {
    ReplyKeyNotRedeemed(m, DatabaseFailureReason());
    return;
  }
  if (status != "未使用") {
    host.SendTextMsg(m.robotWxid, m.senderWxid, "卡密已被使用！");
    return;
  }
  keys.Close();

  const PointsChange credit = CreditKey(m, faceValue);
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
