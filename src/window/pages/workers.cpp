#include "window/pages/workers.h"

#include <memory>
#include <string>
#include <utility>

#include "host/host_api.h"

namespace quorvel {
namespace {

void LogWorkerFailure(const std::string& what) { Host().AppendLogs("插件例子消息 | 窗口后台任务出错：" + what); }

}  // namespace

Workers::Workers() : threads_(LogWorkerFailure) {}

Workers::~Workers() { JoinAll(); }

void Workers::Start(std::function<void()> work) {
  if (held_) {
    held_->push_back(std::move(work));
    return;
  }
  // Start only gives the work up when it could not make the thread.
  auto shared = std::make_shared<std::function<void()>>(std::move(work));
  if (threads_.Start([shared] { (*shared)(); })) return;
  LogWorkerFailure("无法启动后台线程，改在窗口线程上执行");
  RunReportingThrows(*shared, LogWorkerFailure);
}

std::vector<std::function<void()>> Workers::Held(const std::function<void()>& starts) {
  std::vector<std::function<void()>> held;
  std::vector<std::function<void()>>* outer = held_;
  held_ = &held;
  try {
    starts();
  } catch (...) {
    held_ = outer;
    throw;
  }
  held_ = outer;
  return held;
}

void Workers::StartInTurn(Controls& ui, std::vector<std::function<void()>> works) {
  StartInTurnFrom(ui, std::make_shared<std::vector<std::function<void()>>>(std::move(works)), 0);
}

void Workers::StartInTurnFrom(Controls& ui, std::shared_ptr<std::vector<std::function<void()>>> works, size_t index) {
  if (index >= works->size()) return;
  // Posted after what the work posted, so the next one starts only once that
  // has been shown; also after a work that threw, so the rest still run.
  auto next = [this, &ui, works, index] { StartInTurnFrom(ui, works, index + 1); };
  std::function<void()> work = [&ui, works, index, next] {
    try {
      (*works)[index]();
    } catch (...) {
      ui.Post(next);
      throw;
    }
    ui.Post(next);
  };
  // The one before has posted `next` as its last work: only its end is left
  // to wait for, and then no two of them are alive at once.
  JoinInTurn();
  if (inTurn_.Start(work, LogWorkerFailure)) {
    inTurnStarted_ = true;
    return;
  }
  LogWorkerFailure("无法启动后台线程，改在窗口线程上执行");
  RunReportingThrows(work, LogWorkerFailure);
}

bool Workers::JoinInTurn() {
  if (!inTurnStarted_) return false;
  inTurn_.Join();
  inTurnStarted_ = false;
  return true;
}

bool Workers::JoinAll() {
  const bool any = threads_.JoinAll();
  return JoinInTurn() || any;
}

}  // namespace quorvel
