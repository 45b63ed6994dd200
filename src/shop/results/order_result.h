#pragma once
// A fulfilment account's result for one order, as chat reads it from the
// account's message: all that the results room is handed.
#include <string>

namespace quorvel {

struct OrderResult {
  bool success = false;
  std::string code;         // the invitation code the message names
  std::string robotWxid;    // sends the user's notices
  std::string fromWxid;     // the fulfilment account
  std::string productName;  // the product whose markers it carried
};

}  // namespace quorvel
