#pragma once
// "调整积分": the operator moves a user's points by hand (a transfer taken
// outside the robot, a goodwill credit) and says why. The change, the reason
// and a confirmation are asked one after another; every refusal is shown and
// changes nothing. The questions are asked on the window's thread; the
// balance is read, and the change written, on workers.
#include <functional>
#include <string>

#include "window/pages/page_context.h"

namespace quorvel {

// Asks for and applies an adjustment of the user's points; `adjusted` runs
// on the window's thread once the balance changed (the ledger holds the
// change and its reason).
void AskAndAdjustPoints(PageContext& ctx, const std::string& wxid, const std::string& nickname,
                        std::function<void()> adjusted);

}  // namespace quorvel
