#pragma once
// The settings page's six reply boxes: which edit box and which label under
// it belong to each reply text, what the label says, and the question asked
// before a text that holds a 【…】 it does not take is saved. The words each
// text takes are the replies' own rule (text/reply_placeholders.h).
#include <string>
#include <vector>

#include "text/reply_placeholders.h"

namespace quorvel {

struct ReplyBox {
  const ReplyPlaceholders& reply;
  const char* box;   // the edit box
  const char* hint;  // the name of the label under the box
};

// In the order of the boxes on the page, which is the table's.
const std::vector<ReplyBox>& ReplyBoxes();

// The caption of the label under the box: "可用：【邀请码】【订单名称】…",
// broken into lines (CR LF) no wider than `width` by CaptionBound; for a text
// that replaces nothing, that it is sent as written.
std::string ReplyHintCaption(const ReplyPlaceholders& reply, int width);

// The 【…】 of the box's text that the reply would send unreplaced, read as
// the chat reads the saved text: a typed 【换行】 is the line break it becomes.
std::vector<std::string> UnknownPlaceholdersInBox(const ReplyPlaceholders& reply, const std::string& boxText);

// One reply text and the 【…】 in it that would go out unreplaced.
struct UnknownInReply {
  const ReplyPlaceholders* reply = nullptr;
  std::vector<std::string> unknown;
};

// The question asked before saving such texts: each one named with what it
// cannot replace and what it can, then whether to save anyway.
std::string UnknownPlaceholdersQuestion(const std::vector<UnknownInReply>& found);

}  // namespace quorvel
