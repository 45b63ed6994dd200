/*
 * Wraps one std::thread, whose joinable state is the sole record that a start still awaits its
 * join.
 */
#include <thread>

#include "platform/background_thread.h"

namespace quorvel {

struct BackgroundThread::Thread {
  std::thread thread;
};

BackgroundThread::BackgroundThread() : thread_(std::make_unique<Thread>()) {}

BackgroundThread::~BackgroundThread() { Join(); }

bool BackgroundThread::Start(std::function<void()> work, ThrowReport report) {
  // Finished work stays joinable until Join, and assigning over a joinable std::thread would end
  // the process.
  if (thread_->thread.joinable()) return false;
  try {
    thread_->thread = std::thread(
        [work = std::move(work), report = std::move(report)] { RunReportingThrows(work, report); });
  } catch (...) {
    return false;
  }
  return true;
}

void BackgroundThread::Join() {
  if (thread_->thread.joinable()) thread_->thread.join();
}

}  // namespace quorvel
