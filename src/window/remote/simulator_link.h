#pragma once
// The window's link to the simulator's host: the simulator drives the open
// window with its "window" lines and answers the window's dialogs. A real
// host offers neither, and the operator answers the dialogs.
#include <functional>

#include "window/controls/controls.h"

namespace quorvel {

// What the simulator calls with each "window" line (UTF-8 JSON) for the
// window registered with `context`; the answer stays valid until the next call.
using WindowDriveFunction = const char* (*)(void* context, const char* lineJson);

// On the simulator's host: the dialogs of `ui` become the simulator's "ui"
// reports, answered with the operator's queued reply, and the window is
// registered so that its lines reach `drive`. The function that unregisters
// it (to run once the window has closed), or an empty one on a real host.
std::function<void()> LinkToSimulator(Controls& ui, WindowDriveFunction drive, void* context);

}  // namespace quorvel
