// Works started in turn: one worker at a time, the next only once the
// window's thread has shown what the one before handed it, the rest still
// run after one that threw, and none starts once the window has gone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "window/headless/headless_backend.h"
#include "window/pages/workers.h"

namespace quorvel {
namespace {

class WorkersInTurnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowLayout layout;
    layout.title = "workers";
    ASSERT_TRUE(ui_.Create(layout));
  }

  // A work that finds the works before it shown, stays a while so another
  // one would overlap it, and hands its number to the window's thread.
  std::function<void()> Work(int number) {
    return [this, number] {
      const int now = running_.fetch_add(1) + 1;
      int seen = most_.load();
      while (now > seen && !most_.compare_exchange_weak(seen, now)) {
      }
      if (shown_.load() != number) ++startedEarly_;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      running_.fetch_sub(1);
      ui_.Post([this, number] {
        order_.push_back(number);
        shown_.fetch_add(1);
      });
    };
  }

  // The window's loop: what the workers post runs here until nothing is left.
  void Settle() {
    while (workers_.JoinAll() || ui_.RunPosted()) {
    }
  }

  HeadlessControls ui_;
  Workers workers_;
  std::atomic<int> running_{0}, most_{0}, shown_{0}, startedEarly_{0};
  std::vector<int> order_;  // the window's thread's
};

TEST_F(WorkersInTurnTest, HeldWorksRunOneAtATimeEachAfterThePreviousOneWasShown) {
  std::vector<std::function<void()>> held = workers_.Held([this] {
    for (int number = 0; number < 6; ++number) workers_.Start(Work(number));
  });
  ASSERT_EQ(held.size(), 6u);
  EXPECT_FALSE(workers_.JoinAll()) << "a held work was started";
  EXPECT_EQ(running_.load(), 0);

  workers_.StartInTurn(ui_, std::move(held));
  Settle();
  EXPECT_EQ(order_, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(most_.load(), 1);
  EXPECT_EQ(startedEarly_.load(), 0);

  // Outside Held, Start starts at once again.
  workers_.Start(Work(6));
  EXPECT_TRUE(workers_.JoinAll());
}

TEST_F(WorkersInTurnTest, AWorkThatThrowsLetsTheRestRun) {
  std::vector<std::function<void()>> works = {Work(0), [] { throw std::runtime_error("broken"); }, Work(1)};
  workers_.StartInTurn(ui_, std::move(works));
  Settle();
  EXPECT_EQ(order_, (std::vector<int>{0, 1}));
  EXPECT_EQ(most_.load(), 1);
}

TEST_F(WorkersInTurnTest, AClosedWindowStartsNoMore) {
  workers_.StartInTurn(ui_, {Work(0), Work(1)});
  EXPECT_TRUE(workers_.JoinAll());
  ui_.Destroy();
  EXPECT_FALSE(ui_.RunPosted());
  EXPECT_FALSE(workers_.JoinAll()) << "the second work started after the window had gone";
  EXPECT_TRUE(order_.empty());
}

}  // namespace
}  // namespace quorvel
