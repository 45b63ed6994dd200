#include "backups/automatic_backups.h"

#include <atomic>
#include <mutex>
#include <string>

#include "backups/backup.h"
#include "platform/background_thread.h"
#include "platform/config_dir.h"
#include "storage/database.h"

namespace quorvel {
namespace {

int DayNumber(const LocalDateTime& t) { return t.year * 10000 + t.month * 100 + t.day; }

class Scheduler {
 public:
  // Also at an unload without EventStop: the worker is told to end; the
  // thread's own destructor then waits for it where the system allows.
  ~Scheduler() { StopBackups(); }

  bool Start(const LocalDateTime& now, bool onlyOnNewDay) {
    if (onlyOnNewDay && (!watching_.load() || lastDay_.load() == DayNumber(now))) return false;
    // Held while the thread object changes hands; the worker never takes it.
    std::lock_guard<std::mutex> threadLock(threadMutex_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (onlyOnNewDay && (!watching_.load() || lastDay_.load() == DayNumber(now))) return false;
      watching_ = true;
      if (running_) return false;
      running_ = true;
    }
    // The one before has ended (it cleared running_ as its last work).
    thread_.Join();
    lastDay_ = DayNumber(now);
    const bool started = thread_.Start(
        [this, now] {
          const BackupResult result = BackupDatabase(PluginDb(), CurrentConfigDir(), now);
          if (result.written) anySucceeded_ = true;
          Ended(result.written || result.stopped ? "" : BackupFailureText(result));
        },
        // A backup that threw has ended too: the next one may start.
        [this](const std::string& what) { Ended("备份意外中断：" + what); });
    if (!started) Ended("无法启动备份线程");
    return started;
  }

  std::vector<std::string> TakeFailures() {
    std::vector<std::string> failures;
    if (!anyFailures_.load()) return failures;
    std::lock_guard<std::mutex> lock(mutex_);
    failures.swap(failures_);
    anyFailures_ = false;
    return failures;
  }

  bool TakeSuccess() { return anySucceeded_.exchange(false); }

  // The backup is over, having failed for `failure` unless it is "".
  void Ended(const std::string& failure) {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;  // first: keeping the reason may fail, ending may not
    if (!failure.empty()) {
      failures_.push_back(failure);
      anyFailures_ = true;
    }
  }

  void Join() {
    std::lock_guard<std::mutex> threadLock(threadMutex_);
    thread_.Join();
  }

  void End() {
    std::lock_guard<std::mutex> threadLock(threadMutex_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      watching_ = false;
      lastDay_ = 0;
    }
    thread_.Join();
  }

 private:
  std::mutex threadMutex_;
  std::mutex mutex_;  // guards what the worker and the events share below
  bool running_ = false;
  std::vector<std::string> failures_;
  // Read without a lock, so an event with nothing due never waits.
  std::atomic<bool> watching_{false};
  std::atomic<int> lastDay_{0};
  std::atomic<bool> anyFailures_{false};
  std::atomic<bool> anySucceeded_{false};
  // Last, so it goes first: a worker it waits for still finds the rest.
  BackgroundThread thread_;
};

Scheduler& TheScheduler() {
  static Scheduler scheduler;
  return scheduler;
}

}  // namespace

bool StartAutomaticBackup(const LocalDateTime& now) { return TheScheduler().Start(now, false); }
bool StartAutomaticBackupOnNewDay(const LocalDateTime& now) { return TheScheduler().Start(now, true); }
std::vector<std::string> TakeAutomaticBackupFailures() { return TheScheduler().TakeFailures(); }
bool TakeAutomaticBackupSuccess() { return TheScheduler().TakeSuccess(); }
void JoinAutomaticBackup() { TheScheduler().Join(); }
void EndAutomaticBackups() { TheScheduler().End(); }

}  // namespace quorvel
