#pragma once
// The simulator's "window" lines, carried out on a window's controls as an
// operator would; the window itself knows nothing of them.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "window/controls/controls.h"

namespace quorvel {

// A window the driver operates, as the controls it is made of.
struct DrivenWindow {
  // Where the operator's actions go.
  Controls* ui = nullptr;
  // The controls a "read" line may name, each with the layout it was built
  // from: the window's own, then each open side window's.
  std::function<std::vector<std::pair<Controls*, const WindowLayout*>>()> readable;
  // Waits for the work the window started and runs what it handed back.
  std::function<void()> settle;
};

// Carries out one protocol "window" line (UTF-8 JSON) as an operator would,
// settles the window, and answers with a UTF-8 JSON object: {"ret":"done"},
// a read result, or {"error":...}; null `window`: it is closed. Never throws.
std::string DriveWindow(const DrivenWindow* window, const std::string& lineJson);

// The answer to a line that could not be carried out at all.
std::string WindowFailedAnswer();

}  // namespace quorvel
