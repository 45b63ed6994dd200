#include "window/pages/management_window.h"

#include "host/host_api.h"
#include "platform/background_thread.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "shop/shop_database.h"
#include "storage/config_dir.h"
#include "window/controls/control_names.h"
#include "window/controls/window_layout.h"

namespace quorvel {
namespace {

// An operator's action that throws ends there; the host's log says why.
void LogActionFailure(const std::string& what) { Host().AppendLogs("插件例子消息 | 窗口操作出错，未完成：" + what); }

}  // namespace

ManagementWindow::ManagementWindow(std::unique_ptr<Controls> controls, std::string exportDirectory)
    : ui_(std::move(controls)),
      context_{*ui_, workers_, exportDirectory.empty() ? Utf8ToGbkLossy(ExecutableDirectory()) : std::move(exportDirectory)},
      settings_(context_),
      users_(context_),
      products_(context_),
      cardKeys_(context_),
      orders_(context_) {
  ui_->SetEventHandler([this](const ControlEvent& event) {
    RunReportingThrows([&] { OnEvent(event); }, LogActionFailure);
  });
}

ManagementWindow::~ManagementWindow() {
  // Workers hand their results to the pages through the controls: both must
  // outlive every worker.
  workers_.JoinAll();
  ledger_.Close();
  statistics_.Close();
  ui_->Destroy();
}

void ManagementWindow::Create() {
  ui_->Create(ManagementWindowLayout());
  // No skin: the window is drawn with the system's own controls.
  OpenDatabase(CurrentConfigDir());
  settings_.Load();
  ui_->Show();
}

bool ManagementWindow::IsOpen() const { return ui_->IsOpen(); }

void ManagementWindow::BringToFront() { ui_->BringToFront(); }

void ManagementWindow::Settle() {
  for (;;) {
    bool joined = workers_.JoinAll();
    bool ran = ui_->RunPosted();
    if (!joined && !ran) return;
  }
}

void ManagementWindow::OnEvent(const ControlEvent& event) {
  switch (event.kind) {
    case ControlEventKind::PageChanged:
      OnPageChanged(event.index);
      break;
    case ControlEventKind::Click:
      if (event.control == ctl::kSaveSettingsButton) settings_.Save();
      else if (event.control == ctl::kLoadDefaultsButton) settings_.FillDefaults();
      else if (event.control == ctl::kBackUpNowButton) settings_.BackUpNow();
      else if (event.control == ctl::kAddProductButton) products_.Add();
      else if (event.control == ctl::kGenerateCardKeysButton) cardKeys_.Generate();
      else if (event.control == ctl::kQueryCardKeysButton) cardKeys_.Query();
      break;
    case ControlEventKind::ComboChosen:
      // "组合框_卡密状态" has no handler: the query reads it when it runs.
      if (event.control == ctl::kOrderStatusBox) orders_.Filter(event.index);
      break;
    case ControlEventKind::MenuItem:
      if (event.control == ctl::kUsersList && event.item == "积分明细") ledger_.ShowSelectedUser(*ui_);
      else if (event.control == ctl::kUsersList && event.item == "调整积分") ledger_.RefreshUser(users_.AdjustPoints());
      else if (event.control == ctl::kUsersList) users_.OnMenu(event.item);
      else if (event.control == ctl::kProductsList) products_.OnMenu(event.item);
      else if (event.control == ctl::kCardKeysList) cardKeys_.OnMenu(event.item);
      else if (event.control == ctl::kOrdersList && event.item == "经营统计") statistics_.Show(*ui_);
      else if (event.control == ctl::kOrdersList && event.item == "手动完成")
        ledger_.RefreshUser(orders_.SettleSelected(ByHand::Complete));
      else if (event.control == ctl::kOrdersList && event.item == "手动退款")
        ledger_.RefreshUser(orders_.SettleSelected(ByHand::Refund));
      else if (event.control == ctl::kOrdersList) orders_.OnMenu(event.item);
      break;
    case ControlEventKind::Closed:
      // Unsaved edits are dropped; nothing is written.
      workers_.JoinAll();
      ledger_.Close();
      statistics_.Close();
      if (onClosed_) onClosed_();
      break;
  }
}

// Pages 1 to 3 fill their list on a visit that finds it empty; page 4 lists
// every order on every visit.
void ManagementWindow::OnPageChanged(int index) {
  switch (index) {
    case 1:
      if (ui_->RowCount(ctl::kUsersList) == 0) users_.Fill();
      break;
    case 2:
      if (ui_->RowCount(ctl::kProductsList) == 0) products_.Fill();
      break;
    case 3:
      if (ui_->RowCount(ctl::kCardKeysList) == 0) cardKeys_.Fill();
      break;
    case 4:
      orders_.ListAll();
      break;
    default:
      break;
  }
}

}  // namespace quorvel
