#pragma once
// Call each with PluginLock() held.
//
// The file beside tovu.db that holds the fulfilment results kept while the
// database could not be written, one line each, written and synced to the
// disk when a result is kept: a crash, a killed host or a power cut loses
// none of them, and the next enable applies them.
#include <string>
#include <vector>

#include "shop/results/order_result.h"

namespace quorvel {

// Its name in the configuration directory.
inline constexpr char kKeptResultsFileName[] = "tovu-kept-results.txt";

struct KeptResult {
  std::string id;  // unique, never reused: what marks it applied in tovu.db; "" when kept in memory only
  OrderResult result;
};

// A new id for a result about to be kept in the file; "" when the system gives no random bytes.
std::string NewKeptResultId();

// Adds the result at the end of the file and syncs it. False with the system's
// reason when it could not be made to last.
bool AppendKeptResult(const KeptResult& kept, std::string& error);

// The results in the file, in the order they were kept. A line cut short by a
// crash while it was written is skipped. False (nothing read) when the file
// exists but cannot be read; no file is no results.
bool ReadKeptResults(std::vector<KeptResult>& kept, std::string& error);

// Makes the file hold exactly these results (in one step, synced); with none
// the file is removed.
bool RewriteKeptResults(const std::vector<KeptResult>& kept, std::string& error);

}  // namespace quorvel
