/*
 * Ties each reply text to its edit box and label, and words what the operator reads about
 * placeholders. ReplyBoxes matches the placeholder table with the control names by key once and
 * keeps the result. The caption, the check and the question all go by the placeholders of the
 * reply they are given.
 */
#include "window/pages/reply_boxes.h"

#include "settings/settings.h"
#include "window/controls/control_names.h"
#include "window/controls/window_layout.h"

namespace quorvel {
namespace {

std::string Joined(const std::vector<std::string>& words) {
  std::string all;
  for (const std::string& w : words) all += w;
  return all;
}

struct BoxNames {
  const char* key;
  const char* box;
  const char* hint;
};

// A key must equal the table's exactly: an entry that matches none yields no ReplyBox, and its box
// is then neither loaded nor saved.
const BoxNames kBoxes[] = {
    {"自动回复_添加好友", ctl::kGreetingReplyBox, ctl::kGreetingReplyHint},
    {"自动回复_帮助", ctl::kHelpReplyBox, ctl::kHelpReplyHint},
    {"自动回复_充值", ctl::kTopUpReplyBox, ctl::kTopUpReplyHint},
    {"自动回复_订单开始", ctl::kOrderStartReplyBox, ctl::kOrderStartReplyHint},
    {"自动回复_订单成功", ctl::kOrderSuccessReplyBox, ctl::kOrderSuccessReplyHint},
    {"自动回复_订单失败", ctl::kOrderFailureReplyBox, ctl::kOrderFailureReplyHint},
};

}  // namespace

const std::vector<ReplyBox>& ReplyBoxes() {
  static const std::vector<ReplyBox> boxes = [] {
    std::vector<ReplyBox> all;
    // In the table's order, which is the boxes' on the page.
    for (const ReplyPlaceholders& reply : ReplyPlaceholderTable())
      for (const BoxNames& b : kBoxes)
        if (std::string(b.key) == reply.key) all.push_back({reply, b.box, b.hint});
    return all;
  }();
  return boxes;
}

std::string ReplyHintCaption(const ReplyPlaceholders& reply, int width) {
  if (reply.replaced.empty()) return "原样发送，没有可用的占位符";
  std::string caption = "可用：";
  std::string line = caption;
  for (const std::string& word : reply.replaced) {
    // Only the text since the last break is measured. If it would be 220 wide with the next word
    // and the limit is 200, the word starts a new line; a word is not split, even when wider than
    // the limit.
    if (CaptionBound(line + word).width > width) {
      caption += "\r\n";
      line.clear();
    }
    caption += word;
    line += word;
  }
  return caption;
}

std::vector<std::string> UnknownPlaceholdersInBox(const ReplyPlaceholders& reply, const std::string& boxText) {
  // Encoding comes first because that is the form saved.
  return UnknownPlaceholders(reply, DecodeLineBreaksForChat(EncodeLineBreaks(boxText)));
}

std::string UnknownPlaceholdersQuestion(const std::vector<UnknownInReply>& found) {
  std::string text;
  for (const UnknownInReply& f : found) {
    text += std::string("“") + f.reply->name + "”里的" + Joined(f.unknown) + "不会被替换，会原样发给用户。\r\n";
    text += f.reply->replaced.empty() ? std::string("这段回复不替换任何占位符。\r\n")
                                      : "这段回复可用的是：" + Joined(f.reply->replaced) + "\r\n";
  }
  return text + "仍要保存吗？";
}

}  // namespace quorvel
