#include "window/pages/management_window.h"

#include <iterator>

#include "host/host_api.h"
#include "host/version.h"
#include "platform/background_thread.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/config_dir.h"
#include "shop/shop_database.h"
#include "storage/database.h"
#include "window/controls/control_names.h"
#include "window/controls/window_layout.h"

namespace quorvel {
namespace {

// An operator's action that throws ends there; the host's log says why.
void LogActionFailure(const std::string& what) { Host().AppendLogs("插件例子消息 | 窗口操作出错，未完成：" + what); }

WindowLayout BuildLayout() {
  WindowLayout w;
  w.title = std::string("tovu转单插件 V") + kQuorvelVersion;
  w.x = 50;
  w.y = 50;
  w.width = 935;
  w.height = 471;
  w.tabName = "高级选择夹2";
  w.tabX = 4;
  w.tabY = 6;
  w.tabWidth = 922;
  w.tabHeight = 428;
  const PageLayout pages[] = {SettingsPage::Layout(), UsersPage::Layout(), ProductsPage::Layout(),
                              CardKeysPage::Layout(), OrdersPage::Layout()};
  for (int index = 0; index < static_cast<int>(std::size(pages)); ++index) {
    const PageLayout& page = pages[index];
    w.pageCaptions.push_back(page.caption);
    for (ControlSpec control : page.controls) {
      control.page = index;
      w.controls.push_back(std::move(control));
    }
    w.menus.insert(w.menus.end(), page.menus.begin(), page.menus.end());
  }
  return w;
}

}  // namespace

const WindowLayout& ManagementWindowLayout() {
  static const WindowLayout layout = BuildLayout();
  return layout;
}

ManagementWindow::ManagementWindow(std::unique_ptr<Controls> controls, std::string exportDirectory)
    : ui_(std::move(controls)),
      context_{*ui_, workers_, exportDirectory.empty() ? Utf8ToGbkLossy(ExecutableDirectory()) : std::move(exportDirectory)},
      ledger_(*ui_, workers_),
      statistics_(*ui_, workers_),
      restore_(*ui_, workers_, LogActionFailure, [this] { RereadAll(); }),
      settings_(context_, restore_),
      users_(context_, ledger_),
      products_(context_),
      cardKeys_(context_),
      orders_(context_, ledger_, statistics_),
      pages_{&settings_, &users_, &products_, &cardKeys_, &orders_} {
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
  restore_.Close();
  ui_->Destroy();
}

void ManagementWindow::Create() {
  ui_->Create(ManagementWindowLayout());
  // No skin: the window is drawn with the system's own controls.
  // A file that cannot be opened is logged there; each list then says why it
  // cannot be read. One open already is kept: the copy taken at enable may
  // still be reading it.
  static_cast<void>(KeepOrOpenDatabase(CurrentConfigDir()));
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

// One list after another: on the shipped 32-bit library under wine, several
// workers at once ended the host right after a restore, while each list read
// alone never did.
void ManagementWindow::RereadAll() {
  workers_.StartInTurn(*ui_, workers_.Held([this] {
    for (Page* page : pages_) page->Reread();
    ledger_.Reread();
    statistics_.Reread();
    restore_.Refresh();
  }));
}

void ManagementWindow::OnEvent(const ControlEvent& event) {
  switch (event.kind) {
    case ControlEventKind::PageChanged:
      if (event.index >= 0 && event.index < static_cast<int>(pages_.size())) pages_[event.index]->Shown();
      return;
    case ControlEventKind::Closed:
      // Unsaved edits are dropped; nothing is written.
      workers_.JoinAll();
      ledger_.Close();
      statistics_.Close();
      restore_.Close();
      if (onClosed_) onClosed_();
      return;
    case ControlEventKind::Click:
    case ControlEventKind::ComboChosen:
    case ControlEventKind::MenuItem:
      break;
  }
  for (Page* page : pages_) {
    for (const PageAction& action : page->Actions()) {
      if (!action.Answers(event)) continue;
      action.run(event);
      return;
    }
  }
}

}  // namespace quorvel
