#pragma once
// The operator's commands in chat: a private text message from exactly the
// 管理员id of the settings that starts with a command word. From anyone else
// the same words are ordinary text. The commands read through the owners of
// the tables and change points and orders through the very code the window
// uses; a change waits for the operator's "确认" (chat/admin_confirmation.h).
#include <optional>
#include <string>
#include <vector>

#include "chat/private_message.h"
#include "settings/settings.h"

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

// Handles the message when it is the operator's command or "确认", and drops
// a change waiting for confirmation on any other message of the operator's.
// False when the message goes on the usual way. Call with PluginLock() held.
bool HandleAdminMessage(const PrivateMessage& message, const Settings& settings);

}  // namespace quorvel
