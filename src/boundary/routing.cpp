/*
 * Passes three of the host's events on to the chat, transfer and friend-request code, and opens
 * the management window from the menu. The event handlers share one shape: the robot's wxid is
 * noted, the arguments go on to the code that does the work, and 0 is returned whatever came of
 * it.
 */
#include "boundary/events.h"
#include "chat/dispatcher.h"
#include "host/robots.h"
#include "payments/friend_request.h"
#include "payments/transfer_topup.h"
#include "window/pages/management_window.h"

// The three routed events and the window.
namespace quorvel {

int OnEventFriendMsg(const std::string& robotWxid, int messageType, const std::string& senderWxid,
                     const std::string& senderNickname, const std::string& message, const std::string& messageId) {
  // Noted before the message is dispatched, so a throw from the dispatcher does not lose it.
  NoteRobotSpoke(robotWxid);
  DispatchPrivateMessage({robotWxid, messageType, senderWxid, senderNickname, message, messageId});
  return 0;
}

int OnEventReceivedTransfer(const std::string& robotWxid, const std::string& senderWxid,
                            const std::string& senderNickname, const std::string& recipientWxid,
                            const std::string& amount, const std::string& payload) {
  NoteRobotSpoke(robotWxid);
  HandleTransfer({robotWxid, senderWxid, senderNickname, recipientWxid, amount, payload});
  return 0;
}

int OnEventFriendVerify(const std::string& robotWxid, const std::string& requesterWxid,
                        const std::string& requesterNickname, const std::string& requestDetails) {
  NoteRobotSpoke(robotWxid);
  HandleFriendRequest(robotWxid, requesterWxid, requesterNickname, requestDetails);
  return 0;
}

void OnMenu() { OpenManagementWindow(); }

}  // namespace quorvel
