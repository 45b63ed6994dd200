#pragma once
// "积分明细": a window of its own listing the selected user's points ledger,
// newest change first, so the operator can show a user why a balance is what
// it is. Runs on the management window's thread.
#include <memory>
#include <string>

#include "storage/db_error.h"
#include "window/controls/controls.h"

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
  // Lists the user's ledger again if the open window shows that user.
  void RefreshUser(const std::string& wxid);
  void Close();
  // The open window's controls, or nullptr.
  Controls* Ui();

 private:
  // The user's ledger rows and stored balance, read in one hold of the
  // plug-in lock; the failure when they cannot be read.
  static DbResult ReadLedger(const std::string& wxid, ListRows& rows, std::string& balance);
  // Lists the rows and the label of the user the window shows.
  void Show(ListRows rows, const std::string& balance);

  std::unique_ptr<Controls> ui_;
  std::string wxid_, nickname_;  // whose ledger is shown
};

}  // namespace quorvel
