#include "notices/admin_notices.h"

#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "host/host_api.h"
#include "host/robots.h"
#include "platform/clock.h"
#include "platform/never_destroyed.h"
#include "settings/settings.h"

namespace quorvel {
namespace {

constexpr int64_t kHourSeconds = 3600;
constexpr size_t kProblems = 5;

struct Queued {
  std::string text;
  std::string robotWxid;  // "" for the robot that last spoke
};

struct Notices {
  std::mutex mutex;
  std::deque<Queued> queue;
  int64_t hourStart = -1;  // when the first notice of this hour went, -1 before it
  int sentThisHour = 0;
  int64_t heldBack = 0;    // not sent for the hour's limit, since the last summary
  std::array<std::atomic<bool>, kProblems> on{};
};

Notices& State() {
  static NeverDestroyed<Notices> notices;
  return notices.Get();
}

// Read without the lock, so an event with nothing to send never waits.
std::atomic<bool> anythingToSend{false};

void NoteWork(const Notices& n) { anythingToSend.store(!n.queue.empty() || n.heldBack > 0); }

// A log line is one line.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

// True when queued: notices are on.
bool Queue(const std::string& text, const std::string& robotWxid) {
  if (!AdminNoticesOn()) return false;
  // A notice with no robot to go through waits, and the wait is bounded.
  const bool noRobot = robotWxid.empty() && LastRobotSpoke().empty();
  Notices& n = State();
  {
    std::lock_guard<std::mutex> lock(n.mutex);
    if (!noRobot || n.queue.size() < kMostWaiting) {
      n.queue.push_back({text, robotWxid});
      NoteWork(n);
      return true;
    }
  }
  Host().AppendLogs("插件例子消息 | 通知管理员未发：还没有机器人收到过消息，等待发送的通知已有" +
                    std::to_string(kMostWaiting) + "条。通知内容：" + OneLine(text));
  return true;
}

size_t Index(Problem problem) { return static_cast<size_t>(problem); }

}  // namespace

bool AdminNoticesOn(std::string* adminId) {
  if (ReadSetting(kAdminNoticesKey) == "假") return false;
  std::string id = ReadSetting("管理员id");
  // Notices are the operator's alone: a group's id gets none.
  const std::string group = "@chatroom";
  if (id.empty() || (id.size() >= group.size() && id.compare(id.size() - group.size(), group.size(), group) == 0))
    return false;
  if (adminId) *adminId = std::move(id);
  return true;
}

void NoticeToAdmin(const std::string& text, const std::string& robotWxid) { static_cast<void>(Queue(text, robotWxid)); }

bool ProblemStarts(Problem problem, const std::string& text) {
  if (State().on[Index(problem)].exchange(true)) return false;
  return Queue(text, "");
}

bool ProblemGoesOn(Problem problem, const std::string& text) {
  State().on[Index(problem)] = true;
  return Queue(text, "");
}

bool ProblemClears(Problem problem, const std::string& text) {
  if (!State().on[Index(problem)].exchange(false)) return false;
  return Queue(text, "");
}

void ForgetProblem(Problem problem) { State().on[Index(problem)] = false; }

bool ProblemIsOn(Problem problem) { return State().on[Index(problem)].load(); }

void SendAdminNotices() {
  if (!anythingToSend.load()) return;
  Notices& n = State();
  // The settings file and the robot first: neither may be read under the
  // notices' lock (the settings take the plug-in's lock, which a thread
  // raising a notice may hold).
  std::string adminId;
  const bool on = AdminNoticesOn(&adminId);
  const std::string lastRobot = LastRobotSpoke();
  const int64_t now = LocalSeconds(NowLocal());
  std::vector<std::pair<std::string, std::string>> sends;  // robot, text
  {
    std::lock_guard<std::mutex> lock(n.mutex);
    if (!on) {
      // Turned off since: nothing waits.
      n.queue.clear();
      n.heldBack = 0;
      NoteWork(n);
      return;
    }
    // The hour is over: a word on what it held back, counted in no hour.
    if (n.hourStart >= 0 && now - n.hourStart >= kHourSeconds && (n.heldBack == 0 || !lastRobot.empty())) {
      if (n.heldBack > 0) sends.emplace_back(lastRobot, "另有" + std::to_string(n.heldBack) + "条通知未发，详见日志");
      n.hourStart = -1;
      n.sentThisHour = 0;
      n.heldBack = 0;
    }
    std::deque<Queued> waiting;
    for (Queued& q : n.queue) {
      const std::string& robot = q.robotWxid.empty() ? lastRobot : q.robotWxid;
      if (robot.empty()) {
        waiting.push_back(std::move(q));
        continue;
      }
      // Its line is in the log already.
      if (n.sentThisHour >= kNoticesPerHour) {
        ++n.heldBack;
        continue;
      }
      if (n.hourStart < 0) n.hourStart = now;
      ++n.sentThisHour;
      sends.emplace_back(robot, std::move(q.text));
    }
    n.queue.swap(waiting);
    NoteWork(n);
  }
  HostApi& host = Host();
  for (const auto& [robot, text] : sends) host.SendTextMsg(robot, adminId, text);
}

namespace notices_testing {

void Reset() {
  Notices& n = State();
  std::lock_guard<std::mutex> lock(n.mutex);
  n.queue.clear();
  n.hourStart = -1;
  n.sentThisHour = 0;
  n.heldBack = 0;
  for (auto& problem : n.on) problem = false;
  NoteWork(n);
}

}  // namespace notices_testing

}  // namespace quorvel
