#pragma once
// Notices to the shop's operator (cfg.ini 管理员id), sent by the robot as a
// private message, each saying what happened and what to do about it. Until
// now a problem was one line in the host's log, read only after a user
// complained; the lines stay, the notices come beside them.
//
// A problem is told once when it starts and once when it clears, never once
// per message; a one-off event (a failed order, a transfer not taken) each
// time. Raising one only queues it (from any thread); the event's thread
// sends what is queued after its handler, with SendAdminNotices. At most
// kNoticesPerHour go out in an hour counted from the first one sent in it;
// what is held back is counted, and once the hour is over one line says how
// many. A notice waits for a robot while none has spoken since enable (at
// most kMostWaiting of them). With the switch 通知管理员 off or no 管理员id,
// nothing is queued and nothing waits.
#include <cstddef>
#include <string>

namespace quorvel {

// cfg.ini: "真" or "假"; a file without it sends notices.
inline constexpr char kAdminNoticesKey[] = "通知管理员";
inline constexpr int kNoticesPerHour = 30;
inline constexpr size_t kMostWaiting = 20;

// The problems told once when they start and once when they clear.
enum class Problem {
  Database,         // tovu.db cannot be read or written
  OverdueOrders,    // orders in progress past 订单超时小时
  KeptResults,      // order results kept until tovu.db can be written
  AutomaticBackup,  // the last automatic backup failed
  Books,            // the books check at enable found mismatches or could not read
};

// The switch and 管理员id, read afresh from cfg.ini; the id when on. An id
// of a group (…@chatroom) is no operator: notices never go to a group.
bool AdminNoticesOn(std::string* adminId = nullptr);

// A one-off notice, through `robotWxid`, or "" for the robot that last spoke.
void NoticeToAdmin(const std::string& text, const std::string& robotWxid = "");

// The problem starts: told when it was not on already. The problem's state
// changes whether notices are on or not; true when the notice is queued (a
// new line for the log then belongs with it).
bool ProblemStarts(Problem problem, const std::string& text);
// The problem goes on: told again, as a reminder (it is on from then).
bool ProblemGoesOn(Problem problem, const std::string& text);
// The problem is over: told when it was on.
bool ProblemClears(Problem problem, const std::string& text);
// Set off without a word (what it was about is gone without being mended).
void ForgetProblem(Problem problem);
// Lock-free: cheap on every event.
bool ProblemIsOn(Problem problem);

// On an event's thread, after its handler: sends what waits for a robot that
// has spoken, and the line for the last hour's notices held back. Cheap when
// nothing is queued.
void SendAdminNotices();

namespace notices_testing {
// Forgets everything: the queue, the problems, the hour.
void Reset();
}  // namespace notices_testing

}  // namespace quorvel
