#pragma once
// The 【…】 words each reply text on the settings page takes: the ones the
// code that sends the text replaces, and the chat commands a text may show
// users as written. The labels under the reply boxes and the check made
// before a save both read this one table.
#include <string>
#include <vector>

namespace quorvel {

struct ReplyPlaceholders {
  const char* key;      // the settings key
  const char* control;  // the edit box
  const char* name;     // how messages name the text: "订单开始回复"
  const char* hint;     // the name of the label under the box
  std::vector<std::string> replaced;  // in the order the sender replaces them
  std::vector<std::string> commands;  // chat commands shown as written, not replaced
};

// The six reply texts in the order of their boxes on the page.
const std::vector<ReplyPlaceholders>& ReplyPlaceholderTable();

// The caption of the label under the box: "可用：【邀请码】【订单名称】…",
// broken into lines (CR LF) no wider than `width` by CaptionBound; for a text
// that replaces nothing, that it is sent as written.
std::string ReplyHintCaption(const ReplyPlaceholders& reply, int width);

// Every 【…】 in the text (within one line) that the reply neither replaces
// nor shows as a command, each once, as typed. Matched as the replacement
// matches: ASCII letters regardless of case.
std::vector<std::string> UnknownPlaceholders(const ReplyPlaceholders& reply, const std::string& text);

// One reply text and the 【…】 in it that would go out unreplaced.
struct UnknownInReply {
  const ReplyPlaceholders* reply = nullptr;
  std::vector<std::string> unknown;
};

// The question asked before saving such texts: each one named with what it
// cannot replace and what it can, then whether to save anyway.
std::string UnknownPlaceholdersQuestion(const std::vector<UnknownInReply>& found);

}  // namespace quorvel
