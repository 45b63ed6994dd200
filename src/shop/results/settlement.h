#pragma once
// How an order ends: finished, or failed with its price paid back to the user
// who was charged it. The fulfilment account's results and the operator's
// 手动完成 and 手动退款 both end orders here, so the two can never drift.
// Call with PluginLock() held.
#include <functional>
#include <string>

#include "shop/orders.h"
#include "storage/db_error.h"
#include "settings/settings.h"

namespace quorvel {

enum class [[nodiscard]] SettleOutcome {
  Done,        // written, then the user told (when a robot was given)
  OverLimit,   // the refund would carry the balance past the limit: nothing written
  Unwritable,  // the database refused: nothing written, nothing sent
};

struct [[nodiscard]] Settled {
  SettleOutcome outcome = SettleOutcome::Unwritable;
  DbError failure;        // Unwritable: the database's, taken at the failing call
  bool refunded = false;  // a failure paid back (its user still has a row)
};

// A write that belongs to the order's end, made in its transaction (a kept
// result marked as applied); a failure undoes the whole.
using AlsoWrite = std::function<DbResult()>;

// 状态 "已完成"; then the user gets 自动回复_订单成功 through `robotWxid`.
Settled CompleteOrder(const StoredOrder& order, const Settings& settings, const std::string& robotWxid,
                      const AlsoWrite& also = nullptr);

// The price back with its ledger row and 状态 "已失败", in one transaction;
// then the user gets 自动回复_订单失败 and the refund notice through
// `robotWxid`. A user deleted since has no balance to pay into: the order
// still fails, and the log says no points went back.
Settled FailOrderWithRefund(const StoredOrder& order, const Settings& settings, const std::string& robotWxid,
                            const AlsoWrite& also = nullptr);

// The robot to tell the order's user through: the one that took the order,
// else the one that last spoke since the plug-in was enabled; "" when there
// is none. Failed only when the record could not be read.
Lookup RobotForOrder(const StoredOrder& order, std::string& robotWxid);

// The operator's end of an order that stays in progress.
enum class ByHand { Complete, Refund };

struct [[nodiscard]] SettledByHand {
  enum class Kind { Done, Gone, NotInProgress, OverLimit, Failed } kind = Kind::Failed;
  StoredOrder order;   // as read just before (Gone: nothing)
  DbError failure;     // Failed: why nothing changed
  bool told = false;   // a robot was known to tell the user through
  bool refunded = false;
};

// Ends that very order (its rowid), read afresh: only an order still in
// progress, and still the one of `wxid` and `code` the operator was shown.
// The user is told through the robot that took the order, else the robot
// that last spoke since the plug-in was enabled, else not at all. One log
// line says what was done.
SettledByHand SettleByHand(int64_t rowid, const std::string& wxid, const std::string& code, ByHand action,
                           const Settings& settings);

}  // namespace quorvel
