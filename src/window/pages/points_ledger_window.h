#pragma once
// "积分明细": a window of its own listing the selected user's points ledger,
// newest change first, so the operator can show a user why a balance is what
// it is. Runs on the management window's thread; the ledger is read on its
// workers.
#include <memory>
#include <string>

#include "storage/db_error.h"
#include "window/controls/controls.h"
#include "window/pages/workers.h"

namespace quorvel {

// The window's layout: one page, whose ledger it is and its rows.
const WindowLayout& PointsLedgerWindowLayout();

class PointsLedgerWindow {
 public:
  // The ledger is read on the management window's workers, and shown once
  // `main` runs what they posted.
  PointsLedgerWindow(Controls& main, Workers& workers) : main_(main), workers_(workers) {}
  ~PointsLedgerWindow();
  PointsLedgerWindow(const PointsLedgerWindow&) = delete;
  PointsLedgerWindow& operator=(const PointsLedgerWindow&) = delete;

  // Lists the ledger of the user selected in the users list of the main
  // window, opening this one or bringing it forward; with no selection the
  // operator is told so on the main window.
  void ShowSelectedUser();
  // Lists the user's ledger again if the open window shows that user.
  void RefreshUser(const std::string& wxid);
  // Lists the shown user's ledger again, if the window is open.
  void Reread() { RefreshUser(wxid_); }
  void Close();
  // The open window's controls, or nullptr.
  Controls* Ui();

 private:
  // The user's ledger rows and stored balance, read in one hold of the
  // plug-in lock; the failure when they cannot be read.
  struct Ledger {
    DbResult read;
    ListRows rows;
    std::string balance;
  };
  static Ledger ReadLedger(const std::string& wxid);
  // Lists the rows and the label of the user the window shows.
  void Show(ListRows rows, const std::string& balance);

  Controls& main_;
  Workers& workers_;
  std::unique_ptr<Controls> ui_;
  std::string wxid_, nickname_;  // whose ledger is shown
};

}  // namespace quorvel
