#pragma once
// The worker threads the window starts, one per click or selection. Each does
// its database work and hands what it found back to the window's thread with
// Controls::Post; the window waits for them before it goes away. A worker that
// throws writes one line to the host's log.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/background_thread.h"
#include "platform/worker_threads.h"
#include "window/controls/controls.h"

namespace quorvel {

class Workers {
 public:
  Workers();
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Runs the work on a new thread; on this one when no thread can be made,
  // so what it posts still arrives. Called on the window's thread.
  void Start(std::function<void()> work);
  // Runs `starts` on the window's thread and gives back, in their order, the
  // works it asked to start, none of them started.
  std::vector<std::function<void()>> Held(const std::function<void()>& starts);
  // Starts the works one after another: each on a worker, the next once the
  // window's thread has run what the one before posted to `ui`, so no two
  // of them ever run at once. A window closed meanwhile starts no more.
  void StartInTurn(Controls& ui, std::vector<std::function<void()>> works);
  // Waits until every worker started so far has ended; true when there was one.
  bool JoinAll();

 private:
  void StartInTurnFrom(Controls& ui, std::shared_ptr<std::vector<std::function<void()>>> works, size_t index);
  // True when there was a thread to wait for.
  bool JoinInTurn();

  WorkerThreads threads_;
  // The works started in turn run here, one thread after another: each is
  // joined before the next starts. Both on the window's thread.
  BackgroundThread inTurn_;
  bool inTurnStarted_ = false;
  std::vector<std::function<void()>>* held_ = nullptr;  // while Held runs
};

}  // namespace quorvel
