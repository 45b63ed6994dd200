#include "chat/admin_confirmation.h"

#include <optional>

namespace quorvel {
namespace {

struct Asked {
  PendingChange change;
  int64_t at = 0;  // LocalSeconds of the question
};

// Guarded by PluginLock(), as every message is.
std::optional<Asked>& WaitingSlot() {
  static std::optional<Asked> waiting;
  return waiting;
}

}  // namespace

const char kConfirmLine[] = "回复“确认”执行（2分钟内有效）";

void AwaitConfirmation(const PendingChange& change, const LocalDateTime& now) {
  WaitingSlot() = Asked{change, LocalSeconds(now)};
}

Waiting TakeConfirmed(const LocalDateTime& now, PendingChange& change) {
  std::optional<Asked>& waiting = WaitingSlot();
  if (!waiting) return Waiting::Nothing;
  const Asked asked = std::move(*waiting);
  waiting.reset();
  // A clock set back since the question cannot say how long ago it was asked.
  const int64_t elapsed = LocalSeconds(now) - asked.at;
  if (elapsed < 0 || elapsed > kConfirmSeconds) return Waiting::Lapsed;
  change = asked.change;
  return Waiting::Ready;
}

void DropWaitingChange() { WaitingSlot().reset(); }

}  // namespace quorvel
