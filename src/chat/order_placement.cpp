/*
 * Places an order: charges the user, stores the order row, then passes the message to the
 * fulfilment account and tells the user. Each step up to the commit can refuse with a notice and
 * an early return. Refusals over the user's points get their own wording, while storage failures
 * go through RefuseOrderUnwritable.
 */
#include "chat/product_scan.h"
#include "text/text_rules.h"
#include "host/host_api.h"
#include "platform/clock.h"
#include "points/points_book.h"
#include "shop/orders.h"
#include "storage/database.h"
#include "storage/db_error.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"

namespace quorvel {

// The notice promises that no points were taken, so call this only when the transaction did not
// start or did not commit.
void RefuseOrderUnwritable(const PrivateMessage& m, const std::string& code, const std::string& productName,
                           const std::string& reason) {
  HostApi& host = Host();
  host.AppendLogs("插件例子消息 | 下单失败，未扣积分、未转发：" + m.senderWxid + " 商品：" + productName + " 邀请码：" +
                  code + " 原因：" + reason);
  host.SendTextMsg(m.robotWxid, m.senderWxid, "系统繁忙，订单未创建，积分未扣除，请稍后再试");
}

void PlaceOrder(const PrivateMessage& m, const Product& product, const std::string& code,
                const Settings& settings) {
  HostApi& host = Host();
  SqliteDB& db = PluginDb();
  // The charge, the code on the user and the order row commit together before
  // anything is forwarded or confirmed.
  Transaction tx(db);
  // Without a transaction the charge could stand alone if adding the order row then failed.
  if (!tx.Active()) {
    RefuseOrderUnwritable(m, code, product.name, DbErrorLogText(tx.Failure()));
    return;
  }
  const PointsChange charge = ChargeOrder(m.senderWxid, product.price, code);
  if (charge.outcome == PointsOutcome::NoUser) {
    host.SendTextMsg(m.robotWxid, m.senderWxid, "下单失败，您从未充值过");
    return;
  }
  if (charge.outcome == PointsOutcome::TooFew) {
    host.SendTextMsg(m.robotWxid, m.senderWxid, "余额不足,请转账充值");
    return;
  }
  if (charge.outcome == PointsOutcome::OverLimit) {
    // A negative price that would carry the balance past the limit.
    host.SendTextMsg(m.robotWxid, m.senderWxid, "下单失败，请稍后再试");
    return;
  }
  if (charge.outcome == PointsOutcome::WriteFailed) {
    RefuseOrderUnwritable(m, code, product.name, charge.error);
    return;
  }
  DbResult placed =
      AddOrder(m.senderWxid, m.senderNickname, product.name, product.price, code, TimeText(NowLocal()), m.robotWxid);
  // The commit is tried only once the row is added, and its result replaces the row's, so the one
  // check below covers both failures.
  if (placed) placed = tx.Commit();
  if (!placed) {
    RefuseOrderUnwritable(m, code, product.name, DbErrorLogText(placed.failure));
    return;
  }
  // A mini-program message is sent anew from its text, so m.text must still hold the full content;
  // other types are forwarded by id.
  if (m.type == kMiniProgramMessageType) {
    host.SendMiniAppMsg(m.robotWxid, product.fulfilmentWxid, m.text);
  } else {
    host.ForwardMsg(m.robotWxid, product.fulfilmentWxid, m.messageId);
  }
  // The remaining balance is the one the charge returned, so it is not read again.
  host.SendTextMsg(m.robotWxid, m.senderWxid,
                   ReplacePlaceholders(settings.replyOrderStart, {{"【邀请码】", code},
                                                                  {"【订单名称】", product.name},
                                                                  {"【使用积分】", product.price},
                                                                  {"【剩余积分】", charge.balance}}));
}

}  // namespace quorvel
