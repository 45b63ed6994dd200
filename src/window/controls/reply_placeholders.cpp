#include "window/controls/reply_placeholders.h"

#include <algorithm>

#include "settings/settings.h"
#include "text/gbk_text.h"
#include "text/text_rules.h"
#include "window/controls/control_names.h"
#include "window/controls/window_layout.h"

namespace quorvel {
namespace {

const char kOpen[] = "【";
const char kClose[] = "】";

// The commands the chat answers; greetings and help list them for users.
const std::vector<std::string> kChatCommands = {"【我的id】", "【你的id】", "【帮助】",   "【菜单】",
                                                "【充值】",   "【充值积分】", "【查询】", "【查询积分】"};

// Each 【…】 that opens and closes on one line; an opening bracket with
// another one after it before the close starts the word over.
std::vector<std::string> Bracketed(const std::string& text) {
  std::vector<std::string> words;
  const std::string openMark = kOpen, closeMark = kClose;
  size_t start = std::string::npos;
  for (size_t pos = 0; pos < text.size(); pos += GbkCharLength(text, pos)) {
    if (text.compare(pos, openMark.size(), openMark) == 0) {
      start = pos;
    } else if (start != std::string::npos && text.compare(pos, closeMark.size(), closeMark) == 0) {
      words.push_back(text.substr(start, pos + closeMark.size() - start));
      start = std::string::npos;
    } else if (text[pos] == '\r' || text[pos] == '\n') {
      start = std::string::npos;
    }
  }
  return words;
}

// Whether the replacement would take `word` for `placeholder`: asked of the
// replacement itself, so both agree on case and on double-byte characters.
bool SameWord(const std::string& word, const std::string& placeholder) {
  return ReplacePlaceholders(word, {{placeholder, ""}}).empty();
}

bool Listed(const std::vector<std::string>& list, const std::string& word) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& p) { return SameWord(word, p); });
}

std::string Joined(const std::vector<std::string>& words) {
  std::string all;
  for (const std::string& w : words) all += w;
  return all;
}

}  // namespace

// What each sender replaces: chat/dispatcher.cpp (greeting, help, recharge),
// chat/order_placement.cpp (order start), shop/order_settlement.cpp (success,
// failure). The session window/reply_placeholders sends each text for real.
const std::vector<ReplyPlaceholders>& ReplyPlaceholderTable() {
  static const std::vector<ReplyPlaceholders> table = {
      {"自动回复_添加好友", ctl::kGreetingReplyBox, "添加好友回复", ctl::kGreetingReplyHint, {}, kChatCommands},
      {"自动回复_帮助", ctl::kHelpReplyBox, "帮助回复", ctl::kHelpReplyHint, {}, kChatCommands},
      {"自动回复_充值", ctl::kTopUpReplyBox, "充值回复", ctl::kTopUpReplyHint, {"【发卡地址】"}, {}},
      {"自动回复_订单开始",
       ctl::kOrderStartReplyBox,
       "订单开始回复",
       ctl::kOrderStartReplyHint,
       {"【邀请码】", "【订单名称】", "【使用积分】", "【剩余积分】"},
       {}},
      {"自动回复_订单成功", ctl::kOrderSuccessReplyBox, "订单成功回复", ctl::kOrderSuccessReplyHint,
       {"【订单名称】", "【邀请码】"}, {}},
      {"自动回复_订单失败", ctl::kOrderFailureReplyBox, "订单失败回复", ctl::kOrderFailureReplyHint,
       {"【订单名称】", "【邀请码】"}, {}},
  };
  return table;
}

std::string ReplyHintCaption(const ReplyPlaceholders& reply, int width) {
  if (reply.replaced.empty()) return "原样发送，没有可用的占位符";
  std::string caption = "可用：";
  std::string line = caption;
  for (const std::string& word : reply.replaced) {
    if (CaptionBound(line + word).width > width) {
      caption += "\r\n";
      line.clear();
    }
    caption += word;
    line += word;
  }
  return caption;
}

std::vector<std::string> UnknownPlaceholders(const ReplyPlaceholders& reply, const std::string& text) {
  // Read as the chat reads the saved text, so a typed 【换行】 counts as the
  // line break it becomes.
  const std::string sent = DecodeLineBreaksForChat(EncodeLineBreaks(text));
  std::vector<std::string> unknown;
  for (const std::string& word : Bracketed(sent)) {
    if (Listed(reply.replaced, word) || Listed(reply.commands, word)) continue;
    if (std::find(unknown.begin(), unknown.end(), word) == unknown.end()) unknown.push_back(word);
  }
  return unknown;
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
