#pragma once
// The windows of their own beside the management window ("积分明细",
// "经营统计"): opened on the first use, brought forward afterwards.
#include <memory>

#include "window/controls/controls.h"

namespace quorvel {

// The open window brought forward, or a new one built from the layout and
// shown; false when it could not be built. A window the operator closed is
// made anew: its controls are never released inside their own close event.
inline bool OpenOrBringForward(std::unique_ptr<Controls>& ui, const WindowLayout& layout) {
  if (ui && ui->IsOpen()) {
    ui->BringToFront();
    return true;
  }
  ui = CreatePlatformControls();
  if (!ui->Create(layout)) {
    ui->Destroy();
    return false;
  }
  ui->Show();
  return true;
}

}  // namespace quorvel
