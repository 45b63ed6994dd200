#pragma once
// One thread for work the plug-in does in the background, joined by its owner
// before the plug-in stops. A host may unload the library without stopping the
// plug-in first, so the thread never runs in code that is gone: on Windows it
// keeps the library loaded until its last instruction (the loader lock is held
// at an unload, so nothing can wait for it there); elsewhere the owner's
// destructor, run at the unload, waits for it.
#include <functional>
#include <memory>

namespace quorvel {

class BackgroundThread {
 public:
  BackgroundThread();
  // Waits for the thread where the system allows it (see above); never on Windows.
  ~BackgroundThread();
  BackgroundThread(const BackgroundThread&) = delete;
  BackgroundThread& operator=(const BackgroundThread&) = delete;

  // Runs the work on a new thread. False when one started before has not been
  // joined, or no thread could be made. Nothing the work throws leaves it.
  bool Start(std::function<void()> work);
  // Waits until the thread has ended; at once when there is none.
  void Join();

 private:
  struct Thread;
  std::unique_ptr<Thread> thread_;
};

}  // namespace quorvel
