#pragma once
// Which of the operator's texts are commands, and their arguments.
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

enum class AdminWord {
  Help,           // 管理帮助
  Today,          // 今日统计
  Overdue,        // 超时订单
  FindUser,       // 查用户 <wxid、昵称或邀请码>
  FindOrders,     // 查订单 <邀请码>
  AddPoints,      // 加积分 <wxid> <积分> <原因>
  TakePoints,     // 扣积分 <wxid> <积分> <原因>
  CompleteOrder,  // 完成订单 <邀请码> [编号]
  RefundOrder,    // 退款订单 <邀请码> [编号]
  CardKeyStock,   // 卡密库存
};

struct AdminCommand {
  AdminWord word = AdminWord::Help;
  std::vector<std::string> args;  // the words after the command word
  // The text after the second argument, blanks and all: a reason may hold blanks.
  std::string afterTwo;
  // The text after the command word, without blanks at either end.
  std::string rest;
};

// The command the text is: a command word at its very start, then the end of
// the text or a blank (half- or full-width); the arguments are separated by
// blanks, as many as typed. Nothing for any other text.
std::optional<AdminCommand> ParseAdminCommand(const std::string& text);

}  // namespace quorvel
