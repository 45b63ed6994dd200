#pragma once
#include <string>

#include "chat/private_message.h"
#include "shop/products.h"
#include "settings/settings.h"

namespace quorvel {

// Visits the products in table order, logging one line for each enabled one,
// and places the order or takes the result of the first product the message
// belongs to: only an enabled product takes orders, a closed one still takes
// results. A result for a product deleted since is logged for the operator.
// Call with PluginLock() held.
void RunProductScan(const PrivateMessage& message, const Settings& settings);

// Reads the products into the list kept for a file that cannot be read later
// (at enable: a database held from then on still tells an order from a
// result). Call with PluginLock() held.
void RememberProducts();

// Charges the price, records the code and the order, forwards the message and
// confirms to the user.
void PlaceOrder(const PrivateMessage& message, const Product& product, const std::string& code,
                const Settings& settings);

// Tells the user an order was not placed because the database could not be
// used, and logs why. Nothing was charged or forwarded.
void RefuseOrderUnwritable(const PrivateMessage& message, const std::string& code, const std::string& productName,
                           const std::string& reason);

}  // namespace quorvel
