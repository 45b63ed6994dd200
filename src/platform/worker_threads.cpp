#include "platform/worker_threads.h"

#include <atomic>
#include <utility>

namespace quorvel {

struct WorkerThreads::Worker {
  BackgroundThread thread;
  std::atomic<bool> done{false};
};

WorkerThreads::WorkerThreads(ThrowReport report) : report_(std::move(report)) {}

WorkerThreads::~WorkerThreads() = default;

bool WorkerThreads::Start(std::function<void()> work) {
  auto worker = std::make_unique<Worker>();
  Worker* w = worker.get();
  std::lock_guard<std::mutex> lock(mutex_);
  // Threads that have ended are joined here, so a window left open for a
  // long time does not collect them.
  for (auto it = workers_.begin(); it != workers_.end();) {
    if ((*it)->done.load()) {
      (*it)->thread.Join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
  workers_.reserve(workers_.size() + 1);  // the push below cannot fail once the thread runs
  // `done` is set after the report, so a joined worker has said everything.
  const bool started = w->thread.Start([w, work = std::move(work), report = report_] {
    RunReportingThrows(work, report);
    w->done.store(true);
  });
  if (started) workers_.push_back(std::move(worker));
  return started;
}

bool WorkerThreads::JoinAll() {
  bool any = false;
  for (;;) {
    std::vector<std::unique_ptr<Worker>> running;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running.swap(workers_);
    }
    if (running.empty()) return any;
    any = true;
    for (auto& w : running) w->thread.Join();
  }
}

}  // namespace quorvel
