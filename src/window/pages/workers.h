#pragma once
// The worker threads the window starts, one per click or selection. Each does
// its database work and hands what it found back to the window's thread with
// Controls::Post; the window waits for them before it goes away. A worker that
// throws writes one line to the host's log.
#include <functional>

#include "platform/worker_threads.h"

namespace quorvel {

class Workers {
 public:
  Workers();
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Runs the work on a new thread; on this one when no thread can be made,
  // so what it posts still arrives.
  void Start(std::function<void()> work);
  // Waits until every worker started so far has ended; true when there was one.
  bool JoinAll();

 private:
  WorkerThreads threads_;
};

}  // namespace quorvel
