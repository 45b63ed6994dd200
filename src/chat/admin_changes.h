#pragma once
// The operator's commands that change points or an order: each is answered
// first with exactly what it will do, and carried out on "确认", everything
// read afresh then. Call with PluginLock() held.
#include <string>

#include "chat/admin_command_parse.h"
#include "chat/admin_confirmation.h"
#include "chat/private_message.h"
#include "settings/settings.h"

namespace quorvel {

// The operator's answer, through the robot the command came to.
void AnswerOperator(const PrivateMessage& message, const std::string& text);

// 加积分 / 扣积分: checks the command and asks for confirmation.
void AskPointsChange(const PrivateMessage& message, const AdminCommand& command);

// 完成订单 / 退款订单: finds the order in progress and asks for confirmation.
void AskOrderEnd(const PrivateMessage& message, const AdminCommand& command);

// Carries out a confirmed change and answers what became of it.
void CarryOut(const PrivateMessage& message, const PendingChange& change, const Settings& settings);

}  // namespace quorvel
