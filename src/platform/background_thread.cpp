#include "platform/background_thread.h"

#include <exception>

namespace quorvel {
namespace {

// A report that throws too has nowhere left to go.
void Report(const ThrowReport& report, const char* what) noexcept {
  try {
    if (report) report(what);
  } catch (...) {
  }
}

}  // namespace

void RunReportingThrows(const std::function<void()>& work, const ThrowReport& report) noexcept {
  try {
    if (work) work();
  } catch (const std::exception& e) {
    Report(report, e.what());
  } catch (...) {
    Report(report, "未知异常");
  }
}

}  // namespace quorvel
