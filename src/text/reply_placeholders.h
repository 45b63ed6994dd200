#pragma once
// The 【…】 words each reply text of the settings file takes: the ones the
// code that sends the text replaces, and the chat commands a text may show
// users as written. Words per settings key, so the senders, the settings
// page's labels and the check made before a save all read this one table.
#include <string>
#include <vector>

namespace quorvel {

struct ReplyPlaceholders {
  const char* key;   // the settings key
  const char* name;  // how messages name the text: "订单开始回复"
  std::vector<std::string> replaced;  // in the order the sender replaces them
  std::vector<std::string> commands;  // chat commands shown as written, not replaced
};

// The six reply texts, in the order of their boxes on the settings page.
const std::vector<ReplyPlaceholders>& ReplyPlaceholderTable();

// Every 【…】 in the text as the chat sends it (within one line) that the
// reply neither replaces nor shows as a command, each once, as typed.
// Matched as the replacement matches: ASCII letters regardless of case.
std::vector<std::string> UnknownPlaceholders(const ReplyPlaceholders& reply, const std::string& sent);

}  // namespace quorvel
