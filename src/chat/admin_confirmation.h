#pragma once
// The one change the operator was asked to confirm in chat. A change of
// points or of an order waits for the next message "确认" from the operator,
// at most two minutes; any other message from the operator drops it. Only
// its facts wait here: the confirmation reads everything afresh before it
// writes. Call with PluginLock() held (the dispatcher holds it).
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "shop/results/settlement.h"

namespace quorvel {

// The line closing every question that waits for "确认".
extern const char kConfirmLine[];

// How long a question waits, in seconds.
inline constexpr int64_t kConfirmSeconds = 120;

struct PendingChange {
  enum class Kind { Points, NewUser, Order } kind = Kind::Points;
  // Points and NewUser: the user, the change (negative takes points) and the
  // operator's reason as typed; Points also the balance the operator was shown.
  std::string wxid;
  int64_t change = 0;
  std::string reason;
  std::string balanceShown;
  // Order: that very row, the code and user it was shown with, and what to do.
  int64_t rowid = 0;
  std::string code;
  ByHand action = ByHand::Complete;
};

// Keeps the change, asked at `now`, in place of any waiting.
void AwaitConfirmation(const PendingChange& change, const LocalDateTime& now);

enum class Waiting { Nothing, Lapsed, Ready };

// For a "确认" at `now`: the change waiting (Ready), one asked more than two
// minutes before (Lapsed) or none. The change no longer waits afterwards.
Waiting TakeConfirmed(const LocalDateTime& now, PendingChange& change);

// Any other message of the operator's: the change waiting is dropped unsaid.
void DropWaitingChange();

}  // namespace quorvel
