// The one management window of the process (management_window.h), opened by
// Menu, and its link to the simulator's host when the host is one.
#include <mutex>

#include "platform/never_destroyed.h"
#include "window/pages/management_window.h"
#include "window/remote/simulator_link.h"
#include "window/remote/window_driver.h"

namespace quorvel {
namespace {

struct OpenWindow {
  std::mutex mutex;
  std::unique_ptr<ManagementWindow> window;
};

// Never destroyed: at unload its destructor would join the workers and destroy
// the window under the loader lock. EventStop closes it before the host unloads
// the library; at process exit the threads are gone with the process.
OpenWindow& TheWindow() {
  static NeverDestroyed<OpenWindow> open;
  return open.Get();
}

const char* DriveOpenWindow(void* context, const char* lineJson) noexcept {
  static std::string answer;
  try {
    OpenWindow& open = TheWindow();
    std::lock_guard<std::mutex> lock(open.mutex);
    if (!open.window || open.window.get() != context) {
      answer = DriveWindow(nullptr, "");
      return answer.c_str();
    }
    const DrivenWindow driven = DrivenByLines(*open.window);
    answer = DriveWindow(&driven, lineJson ? lineJson : "");
    // Closed by this line: the window goes now, after its last answer is taken.
    if (!open.window->IsOpen()) open.window.reset();
  } catch (...) {
    answer = WindowFailedAnswer();
  }
  return answer.c_str();
}

}  // namespace

DrivenWindow DrivenByLines(ManagementWindow& window) {
  DrivenWindow driven;
  driven.ui = &window.Ui();
  driven.readable = [&window] {
    return std::vector<std::pair<Controls*, const WindowLayout*>>{
        {&window.Ui(), &ManagementWindowLayout()},
        {window.LedgerUi(), &PointsLedgerWindowLayout()},
        {window.StatisticsUi(), &StatisticsWindowLayout()},
        {window.RestoreUi(), &RestoreBackupWindowLayout()},
    };
  };
  driven.settle = [&window] { window.Settle(); };
  return driven;
}

void OpenManagementWindow() {
  OpenWindow& open = TheWindow();
  std::lock_guard<std::mutex> lock(open.mutex);
  if (open.window && open.window->IsOpen()) {
    open.window->BringToFront();
    return;
  }
  open.window.reset();
  auto window = std::make_unique<ManagementWindow>(CreatePlatformControls());
  window->Create();
  if (std::function<void()> unlink = LinkToSimulator(window->Ui(), &DriveOpenWindow, window.get()))
    window->SetOnClosed(std::move(unlink));
  open.window = std::move(window);
}

ManagementWindow* OpenedManagementWindow() {
  OpenWindow& open = TheWindow();
  std::lock_guard<std::mutex> lock(open.mutex);
  return open.window && open.window->IsOpen() ? open.window.get() : nullptr;
}

void CloseManagementWindow() {
  OpenWindow& open = TheWindow();
  std::lock_guard<std::mutex> lock(open.mutex);
  if (!open.window) return;
  // Closing waits for the window's workers; then the window is destroyed on
  // its own thread (or, called from another one, asked to close there).
  if (open.window->IsOpen()) open.window->Ui().OperateClose();
  open.window.reset();
}

}  // namespace quorvel
