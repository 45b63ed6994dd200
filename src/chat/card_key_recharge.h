#pragma once
#include "chat/private_message.h"

namespace quorvel {

// Redeems the whole message text as a card key and tells the user how it
// went. Call with PluginLock() held.
void RechargeByCardKey(const PrivateMessage& message);

}  // namespace quorvel
