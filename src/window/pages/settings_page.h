#pragma once
// Page 0, "基础配置": the settings file's sixteen keys in edit and check boxes.
#include "window/pages/page.h"
#include "window/pages/page_context.h"
#include "window/pages/restore_backup_window.h"

namespace quorvel {

// Puts kDefaultSettings into the settings page's boxes.
void FillDefaultSettings(Controls& ui);

class SettingsPage : public Page {
 public:
  SettingsPage(PageContext& context, RestoreBackupWindow& restore);

  static PageLayout Layout();

  // Fills the boxes from the file (window creation, before the window is
  // shown: on the window's thread).
  void Load();
  // "按钮_保存配置": writes every key on a worker thread; refused, with a
  // message and nothing written, when the points ratio is no number above 0
  // or the order timeout no whole number from 1 to 720. A reply text holding
  // a 【…】 it does not replace is saved only when the operator says so.
  void Save();
  // "按钮_载入默认配置": default texts into the boxes; nothing is written.
  void FillDefaults();
  // "按钮_立即备份": a copy of tovu.db into "备份" on a worker thread, then a
  // message with the file written or why there is none.
  void BackUpNow();
  // "按钮_恢复备份": the window listing the copies to restore.
  void OpenRestore();

 private:
  PageContext& ctx_;
  RestoreBackupWindow& restore_;
};

}  // namespace quorvel
