#pragma once
// Fulfilment results that could not be applied when they arrived (the file
// busy, full or unreadable) are kept in memory, in arrival order, and applied
// once each as soon as the database takes them: after the next result, and at
// the start of every event. A result that arrives again while it is kept is
// not kept twice. What is still kept at EventStop is logged, one line each,
// and let go: the log is then the operator's record of it.
#include "chat/product_scan.h"

namespace quorvel {

// Keeps the result behind those already waiting, then applies what it can.
// Call with PluginLock() held.
void TakeOrderResult(const OrderResult& result, const Settings& settings);

// Applies the kept results in order, stopping at the first the database still
// refuses. Takes PluginLock().
void ApplyPendingResults();

// Applies what it can, then logs and lets go of the rest. Takes PluginLock().
void LogPendingResultsAtStop();

}  // namespace quorvel
