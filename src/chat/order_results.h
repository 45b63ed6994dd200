#pragma once
// A fulfilment account's results: what the product scan takes from a message,
// and what the kept results apply later.
#include <string>

#include "shop/order_settlement.h"
#include "shop/products.h"
#include "settings/settings.h"

namespace quorvel {

// A fulfilment account's result for one order, as taken from its message.
struct OrderResult {
  bool success = false;
  std::string code;         // the invitation code the message names
  std::string robotWxid;    // sends the user's notices
  std::string fromWxid;     // the fulfilment account
  std::string productName;  // the product whose markers it carried
};

// The invitation code of a result message, between the product's delimiters,
// blanks trimmed.
std::string ResultCode(const std::string& text, const Product& product);

// Applied (or found to apply to no order, or not payable: each logged), or
// not applied because the database could not be read or written.
enum class ResultOutcome { Finished, Unwritable };

// Apply a result: the order's status, the user's notice and, for a failure,
// the refund. Unwritable gives the reason and changes nothing.
// `also` is written in the same transaction as the order's end.
ResultOutcome FinishOrder(const OrderResult& result, const Settings& settings, std::string& reason,
                          const AlsoWrite& also = nullptr);
ResultOutcome FailOrder(const OrderResult& result, const Settings& settings, std::string& reason,
                        const AlsoWrite& also = nullptr);

}  // namespace quorvel
