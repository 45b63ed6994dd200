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
  // Start only gives the work up when it could not make the thread.
  auto shared = std::make_shared<std::function<void()>>(std::move(work));
  if (threads_.Start([shared] { (*shared)(); })) return;
  LogWorkerFailure("无法启动后台线程，改在窗口线程上执行");
  RunReportingThrows(*shared, LogWorkerFailure);
}

bool Workers::JoinAll() { return threads_.JoinAll(); }

}  // namespace quorvel
