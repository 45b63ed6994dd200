// Work off the caller's thread: nothing it throws is lost or goes further,
// and joining waits for all of it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/background_thread.h"
#include "platform/worker_threads.h"

namespace quorvel {
namespace {

struct Reports {
  std::mutex mutex;
  std::vector<std::string> lines;
  ThrowReport Sink() {
    return [this](const std::string& what) {
      std::lock_guard<std::mutex> lock(mutex);
      lines.push_back(what);
    };
  }
};

TEST(ThrowReportTest, WhatAPieceOfWorkThrowsIsReportedOnce) {
  struct Case {
    const char* name;
    std::function<void()> work;
    std::vector<std::string> reported;
  } cases[] = {
      {"returns", [] {}, {}},
      {"a standard exception", [] { throw std::runtime_error("disk gone"); }, {"disk gone"}},
      {"anything else", [] { throw 42; }, {"未知异常"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reports reports;
    RunReportingThrows(c.work, reports.Sink());
    EXPECT_EQ(reports.lines, c.reported);
    BackgroundThread thread;
    Reports threaded;
    ASSERT_TRUE(thread.Start(c.work, threaded.Sink()));
    thread.Join();
    EXPECT_EQ(threaded.lines, c.reported);
  }
  // A report that throws, or none at all, still keeps it in.
  RunReportingThrows([] { throw std::runtime_error("x"); }, [](const std::string&) { throw 1; });
  RunReportingThrows([] { throw std::runtime_error("x"); }, nullptr);
}

TEST(WorkerThreadsTest, JoinAllWaitsForEveryWorkerAndItsReport) {
  Reports reports;
  std::atomic<int> finished{0};
  {
    WorkerThreads workers(reports.Sink());
    EXPECT_FALSE(workers.JoinAll());  // none yet
    for (int i = 0; i < 8; ++i) {
      ASSERT_TRUE(workers.Start([&finished, i] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * (i % 3)));
        ++finished;
        if (i % 4 == 0) throw std::runtime_error("worker " + std::to_string(i));
      }));
    }
    EXPECT_TRUE(workers.JoinAll());
    EXPECT_EQ(finished.load(), 8);
    std::lock_guard<std::mutex> lock(reports.mutex);
    EXPECT_EQ(reports.lines.size(), 2u);
  }
  // A worker that starts another while the owner joins is waited for too.
  std::atomic<bool> second{false};
  WorkerThreads workers(nullptr);
  ASSERT_TRUE(workers.Start([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    workers.Start([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      second = true;
    });
  }));
  EXPECT_TRUE(workers.JoinAll());
  EXPECT_TRUE(second.load());
}

}  // namespace
}  // namespace quorvel
