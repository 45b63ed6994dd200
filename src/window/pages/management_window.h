#pragma once
// The operator's management window: five pages over the control layer, the
// creation sequence, and the routing of the operator's actions. The window
// holds no page's logic: a page switch goes to the page shown, and every
// button, combo box and popup-menu item to the handler its page's table
// names for it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/controls/controls.h"
#include "window/pages/card_keys_page.h"
#include "window/pages/orders_page.h"
#include "window/pages/page_context.h"
#include "window/pages/points_ledger_window.h"
#include "window/pages/products_page.h"
#include "window/pages/restore_backup_window.h"
#include "window/pages/settings_page.h"
#include "window/pages/statistics_window.h"
#include "window/pages/users_page.h"
#include "window/pages/workers.h"
#include "window/remote/window_driver.h"

namespace quorvel {

// The window's layout: its frame, then each page's part in the order of the
// tabs.
const WindowLayout& ManagementWindowLayout();

class ManagementWindow {
 public:
  // An empty export directory means the host program's directory.
  explicit ManagementWindow(std::unique_ptr<Controls> controls, std::string exportDirectory = "");
  // Waits for the window's workers; what they had left to show is dropped.
  ~ManagementWindow();
  ManagementWindow(const ManagementWindow&) = delete;
  ManagementWindow& operator=(const ManagementWindow&) = delete;

  // Builds the controls, opens the database, loads the settings into page 0
  // and shows the window on page 0 with every list empty.
  void Create();
  bool IsOpen() const;
  void BringToFront();

  Controls& Ui() { return *ui_; }
  // The open "积分明细" window's controls, or nullptr.
  Controls* LedgerUi() { return ledger_.Ui(); }
  // The open "经营统计" window's controls, or nullptr.
  Controls* StatisticsUi() { return statistics_.Ui(); }
  // The open "恢复备份" window's controls, or nullptr.
  Controls* RestoreUi() { return restore_.Ui(); }
  // Waits for the workers started so far and runs, on this (the window's)
  // thread, what they handed back; repeats until nothing is left.
  void Settle();

  void OnEvent(const ControlEvent& event);
  // Runs after the operator has closed the window.
  void SetOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

 private:
  // After a restore: every list shown, here and in the side windows, is read
  // from the restored database, one list at a time.
  void RereadAll();

  std::unique_ptr<Controls> ui_;
  Workers workers_;
  PageContext context_;
  PointsLedgerWindow ledger_;
  StatisticsWindow statistics_;
  RestoreBackupWindow restore_;
  SettingsPage settings_;
  UsersPage users_;
  ProductsPage products_;
  CardKeysPage cardKeys_;
  OrdersPage orders_;
  // In the order of the tabs.
  std::vector<Page*> pages_;
  std::function<void()> onClosed_;
};

// The window as the simulator's lines operate it: its controls, and its side
// windows' while they are open.
DrivenWindow DrivenByLines(ManagementWindow& window);

// Menu: opens the window, or brings the open one to the front. On the
// simulator's host the window is linked to it: the simulator drives it and
// answers its dialogs.
void OpenManagementWindow();
// Closes the open window, if any (unload).
void CloseManagementWindow();
// The window Menu opened, or nullptr; for tests on the window's thread.
ManagementWindow* OpenedManagementWindow();

}  // namespace quorvel
