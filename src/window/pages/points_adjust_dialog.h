#pragma once
// "调整积分": the operator moves a user's points by hand (a transfer taken
// outside the robot, a goodwill credit) and says why. The change, the reason
// and a confirmation are asked one after another; every refusal is shown and
// changes nothing. Runs on the window's thread.
#include <string>

#include "window/controls/controls.h"

namespace quorvel {

// The longest reason kept in the ledger, in characters.
inline constexpr size_t kMaxAdjustReasonChars = 50;

// Asks for and applies an adjustment of the user's points; true when the
// balance changed (the ledger holds the change and its reason).
bool AskAndAdjustPoints(Controls& ui, const std::string& wxid, const std::string& nickname);

}  // namespace quorvel
