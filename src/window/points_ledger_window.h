#pragma once
// "积分明细": a window of its own listing the selected user's points ledger,
// newest change first, so the operator can show a user why a balance is what
// it is. Runs on the management window's thread.
#include <memory>
#include <string>

#include "window/controls.h"

namespace quorvel {

class PointsLedgerWindow {
 public:
  PointsLedgerWindow() = default;
  ~PointsLedgerWindow();
  PointsLedgerWindow(const PointsLedgerWindow&) = delete;
  PointsLedgerWindow& operator=(const PointsLedgerWindow&) = delete;

  // Lists the ledger of the user selected in the users list of `main`,
  // opening the window or bringing it forward; with no selection the
  // operator is told so on `main`.
  void ShowSelectedUser(Controls& main);
  void Close();
  // The open window's controls, or nullptr.
  Controls* Ui();

 private:
  std::unique_ptr<Controls> ui_;
};

}  // namespace quorvel
