#pragma once
// Which order a result settles, and settling it. Call with PluginLock() held.
#include <string>

#include "shop/results/order_result.h"
#include "shop/results/settlement.h"
#include "settings/settings.h"

namespace quorvel {

// Applied (or found to apply to no order, or not payable: each logged), or
// not applied because the database could not be read or written.
enum class [[nodiscard]] ResultOutcome { Finished, Unwritable };

// A success ends the order in progress holding the code; a failure the one in
// progress, else the latest completed one (a failure reported after the
// success still refunds). Then the user's notice and, for a failure, the
// refund. Unwritable gives the reason and changes nothing. `also` is written
// in the same transaction as the order's end.
ResultOutcome ApplyOrderResult(const OrderResult& result, const Settings& settings, std::string& reason,
                               const AlsoWrite& also = nullptr);

}  // namespace quorvel
