#pragma once
// The results room's door: chat hands in each result it reads, and the
// boundary gives the kept ones their turns.
//
// Results that could not be applied when they arrived (the file busy, full or
// unreadable) are kept, in arrival order, and applied once each as soon as the
// database takes them: after the next result, and at the start of every event.
// Each is also written, synced, to a file beside tovu.db when it is kept, so a
// crash loses none: the next enable reads them back and applies them, and an
// applied one is marked so in tovu.db in the same transaction, so none is ever
// applied twice. A result that arrives again while it is kept is not kept
// twice. At EventStop what is still kept is logged, one line each: one in the
// file waits there for the next enable; one that could not be written to it is
// let go, the log then the operator's record.
#include "shop/results/order_result.h"
#include "settings/settings.h"

namespace quorvel {

// Keeps the result behind those already waiting, then applies what it can.
// Call with PluginLock() held.
void TakeOrderResult(const OrderResult& result, const Settings& settings);

// When the plug-in gives the kept results a turn.
enum class PluginMoment {
  Enabled,   // the database just opened: the file's results are read back and applied
  AnyEvent,  // applied in order, up to the first the database still refuses
  Stopping,  // applied where possible, the rest logged and let go (the file keeps its own)
};

// Takes PluginLock() when there is anything to do.
void KeptResultsAt(PluginMoment moment);

}  // namespace quorvel
