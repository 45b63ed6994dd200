#pragma once
// Fulfilment results that could not be applied when they arrived (the file
// busy, full or unreadable) are kept, in arrival order, and applied once each
// as soon as the database takes them: after the next result, and at the start
// of every event. Each is also written, synced, to a file beside tovu.db when
// it is kept, so a crash loses none: the next enable reads them back and
// applies them, and an applied one is marked so in tovu.db in the same
// transaction, so none is ever applied twice. A result that arrives again
// while it is kept is not kept twice. At EventStop what is still kept is
// logged, one line each: a filed one waits in its file for the next enable;
// one that could not be filed is let go, the log then the operator's record.
#include "chat/order_results.h"

namespace quorvel {

// Keeps the result behind those already waiting, then applies what it can.
// Call with PluginLock() held.
void TakeOrderResult(const OrderResult& result, const Settings& settings);

// Applies the kept results in order, stopping at the first the database still
// refuses. Takes PluginLock().
void ApplyPendingResults();

// At enable, once the database is open: takes back the results of the file
// (kept before a stop or a crash) and applies what it can. Takes PluginLock().
void LoadFiledResults();

// Applies what it can, then logs and lets go of the rest. Takes PluginLock().
void LogPendingResultsAtStop();

}  // namespace quorvel
