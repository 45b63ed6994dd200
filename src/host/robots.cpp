/*
 * Remembers one wxid behind a mutex: each robot heard replaces the last, and forgetting empties
 * it.
 */
#include "host/robots.h"

#include <mutex>

#include "platform/never_destroyed.h"

namespace quorvel {
namespace {

struct LastRobot {
  std::mutex mutex;
  std::string wxid;
};

LastRobot& Last() {
  static NeverDestroyed<LastRobot> last;
  return last.Get();
}

}  // namespace

void NoteRobotSpoke(const std::string& robotWxid) {
  // An event that names no robot leaves the known one in place.
  if (robotWxid.empty()) return;
  LastRobot& last = Last();
  std::lock_guard<std::mutex> lock(last.mutex);
  last.wxid = robotWxid;
}

std::string LastRobotSpoke() {
  LastRobot& last = Last();
  std::lock_guard<std::mutex> lock(last.mutex);
  return last.wxid;
}

void ForgetRobots() {
  LastRobot& last = Last();
  std::lock_guard<std::mutex> lock(last.mutex);
  // clear() could keep the old buffer allocated; the swapped temporary frees it at once.
  std::string().swap(last.wxid);  // nothing of it outlives a stop
}

}  // namespace quorvel
