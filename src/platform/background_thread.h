#pragma once
// One thread for work the plug-in does in the background, joined by its owner
// before the plug-in stops. A host may unload the library without stopping the
// plug-in first, so the thread never runs in code that is gone: on Windows it
// keeps the library loaded until its last instruction (the loader lock is held
// at an unload, so nothing can wait for it there); elsewhere the owner's
// destructor, run at the unload, waits for it.
#include <functional>
#include <memory>
#include <string>

namespace quorvel {

// Told what a piece of work threw (the exception's own words), on the thread
// that ran it. Whatever it throws in turn is dropped.
using ThrowReport = std::function<void(const std::string& what)>;

// Runs the work; what it throws goes to `report` instead of further.
void RunReportingThrows(const std::function<void()>& work, const ThrowReport& report) noexcept;

class BackgroundThread {
 public:
  BackgroundThread();
  // Waits for the thread where the system allows it (see above); never on Windows.
  ~BackgroundThread();
  BackgroundThread(const BackgroundThread&) = delete;
  BackgroundThread& operator=(const BackgroundThread&) = delete;

  // Runs the work on a new thread. False when one started before has not been
  // joined, or no thread could be made. Nothing the work throws leaves it:
  // it goes to `report`.
  bool Start(std::function<void()> work, ThrowReport report = nullptr);
  // Waits until the thread has ended; at once when there is none.
  void Join();

 private:
  struct Thread;
  std::unique_ptr<Thread> thread_;
};

}  // namespace quorvel
