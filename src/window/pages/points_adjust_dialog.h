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

// "给新用户加积分": a user who never topped up (a complaint of points that
// never arrived) credited by hand. The wxid, the nickname (may be empty), the
// points and the reason are asked, then a confirmation; the user is created
// with that credit as the first row of their ledger. A wxid that has a row is
// refused with a pointer to 调整积分. `credited` runs on the window's thread
// once the user is there.
void AskAndCreditNewUser(PageContext& ctx, std::function<void()> credited);

}  // namespace quorvel
