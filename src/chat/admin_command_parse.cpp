#include "chat/admin_command_parse.h"

#include <string_view>

#include "text/gbk_text.h"

namespace quorvel {
namespace {

const char kFullWidthBlank[] = "\xA1\xA1";

struct Word {
  const char* text;
  AdminWord word;
};

const Word kWords[] = {
    {"管理帮助", AdminWord::Help},          {"今日统计", AdminWord::Today},
    {"超时订单", AdminWord::Overdue},       {"查用户", AdminWord::FindUser},
    {"查订单", AdminWord::FindOrders},      {"加积分", AdminWord::AddPoints},
    {"扣积分", AdminWord::TakePoints},      {"完成订单", AdminWord::CompleteOrder},
    {"退款订单", AdminWord::RefundOrder},   {"卡密库存", AdminWord::CardKeyStock},
};

// The length of the blank at `pos` (a space or a full-width one), or 0.
size_t BlankAt(std::string_view text, size_t pos) {
  if (text[pos] == ' ') return 1;
  if (text.compare(pos, 2, kFullWidthBlank) == 0) return 2;
  return 0;
}

// The words of the text and where each starts, walked by GBK characters so
// the trail byte of a character is never taken for a blank.
struct Token {
  std::string text;
  size_t start = 0;
};

std::vector<Token> Tokens(std::string_view text) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < text.size()) {
    const size_t blank = BlankAt(text, i);
    if (blank) {
      i += blank;
      continue;
    }
    Token t;
    t.start = i;
    while (i < text.size() && !BlankAt(text, i)) i += GbkCharLength(text, i);
    t.text = std::string(text.substr(t.start, i - t.start));
    tokens.push_back(std::move(t));
  }
  return tokens;
}

}  // namespace

std::optional<AdminCommand> ParseAdminCommand(const std::string& text) {
  for (const Word& w : kWords) {
    const std::string_view word = w.text;
    if (text.compare(0, word.size(), word) != 0) continue;
    if (text.size() > word.size() && !BlankAt(text, word.size())) continue;
    AdminCommand c;
    c.word = w.word;
    const std::string_view after = std::string_view(text).substr(word.size());
    c.rest = TrimTypedText(after);
    const std::vector<Token> tokens = Tokens(after);
    for (const Token& t : tokens) c.args.push_back(t.text);
    if (tokens.size() > 2) c.afterTwo = TrimTypedText(after.substr(tokens[2].start));
    return c;
  }
  return std::nullopt;
}

}  // namespace quorvel
