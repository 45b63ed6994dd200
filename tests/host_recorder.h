#pragma once
// What the plug-in asks of its host in a unit test, as the host simulator's
// own host library (linked into the test, so the plug-in binds it by name as
// it binds the real host's) records it.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/code_page.h"
#include "sim_control.h"

namespace quorvel::test {

class HostRecorder {
 public:
  HostRecorder() {
    Sim_ResetHost();
    Sim_SetSink(&HostRecorder::Collect, this);
  }
  ~HostRecorder() { Sim_SetSink(nullptr, nullptr); }
  HostRecorder(const HostRecorder&) = delete;
  HostRecorder& operator=(const HostRecorder&) = delete;

  // The arguments of each call of `api` since the last take, texts in GBK as
  // the plug-in passed them; the calls are forgotten.
  std::vector<std::vector<std::string>> Take(const std::string& api) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The other calls are kept whole, arguments and all, for a later take.
    std::vector<std::vector<std::string>> calls;
    std::vector<std::pair<std::string, std::vector<std::string>>> kept;
    for (auto& call : calls_) {
      if (call.first == api) {
        calls.push_back(std::move(call.second));
      } else {
        kept.push_back(std::move(call));
      }
    }
    calls_ = std::move(kept);
    return calls;
  }
  // The lines written to the host's log since the last take of them.
  std::vector<std::string> TakeLogs() {
    std::vector<std::string> lines;
    for (auto& args : Take("Api_AppendLogs"))
      if (!args.empty()) lines.push_back(args[0]);
    return lines;
  }

 private:
  static void Collect(void* context, const char* lineJson) {
    auto* self = static_cast<HostRecorder*>(context);
    const nlohmann::json line = nlohmann::json::parse(lineJson, nullptr, false);
    if (!line.is_object() || !line.contains("api")) return;
    std::vector<std::string> args;
    for (const auto& arg : line.value("args", nlohmann::json::array()))
      args.push_back(arg.is_string() ? Utf8ToGbkLossy(arg.get<std::string>()) : arg.dump());
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->calls_.emplace_back(line["api"].get<std::string>(), std::move(args));
  }

  std::mutex mutex_;
  std::vector<std::pair<std::string, std::vector<std::string>>> calls_;
};

}  // namespace quorvel::test
