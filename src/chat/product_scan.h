#pragma once
#include <string>

#include "chat/private_message.h"
#include "shop/order_settlement.h"
#include "storage/rows.h"
#include "storage/settings.h"

namespace quorvel {

// Visits the enabled products in table order, logging one line each, and
// places the order or takes the result of the first product the message
// belongs to. Call with PluginLock() held.
void RunProductScan(const PrivateMessage& message, const Settings& settings);

// Reads the enabled products into the list kept for a file that cannot be
// read later (at enable: a database held from then on still tells an order
// from a result). Call with PluginLock() held.
void RememberEnabledProducts();

// Charges the price, records the code and the order, forwards the message and
// confirms to the user.
void PlaceOrder(const PrivateMessage& message, const ProductRow& product, const std::string& code,
                const Settings& settings);

// Tells the user an order was not placed because the database could not be
// used, and logs why. Nothing was charged or forwarded.
void RefuseOrderUnwritable(const PrivateMessage& message, const std::string& code, const std::string& productName,
                           const std::string& reason);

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
std::string ResultCode(const std::string& text, const ProductRow& product);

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
