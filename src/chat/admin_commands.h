#pragma once
// The operator's commands in chat: a private text message from exactly the
// 管理员id of the settings that starts with a command word. From anyone else
// the same words are ordinary text. The commands read through the owners of
// the tables and change points and orders through the very code the window
// uses; a change waits for the operator's "确认" (chat/admin_confirmation.h).
#include "chat/admin_command_parse.h"
#include "chat/private_message.h"
#include "settings/settings.h"

namespace quorvel {

// Handles the message when it is the operator's command or "确认", and drops
// a change waiting for confirmation on any other message of the operator's.
// False when the message goes on the usual way. Call with PluginLock() held.
bool HandleAdminMessage(const PrivateMessage& message, const Settings& settings);

}  // namespace quorvel
