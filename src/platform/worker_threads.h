#pragma once
// Threads for work taken off the caller's thread (the window's clicks), one
// per piece of work, any number at a time. Each is a BackgroundThread, so on
// Windows it keeps the library loaded until its last instruction. What a
// piece of work throws goes to the owner's report, never further.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/background_thread.h"

namespace quorvel {

class WorkerThreads {
 public:
  explicit WorkerThreads(ThrowReport report);
  // Lets each thread go as BackgroundThread's destructor does; call JoinAll
  // first wherever waiting is allowed.
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // Runs the work on a new thread. False when no thread could be made: the
  // work has not run.
  bool Start(std::function<void()> work);
  // Waits until every piece of work started so far has ended, also those
  // started meanwhile; true when there was any.
  bool JoinAll();

 private:
  struct Worker;
  ThrowReport report_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace quorvel
