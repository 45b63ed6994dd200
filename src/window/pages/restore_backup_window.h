#pragma once
// "恢复备份": a window of its own listing the copies in "备份", newest first,
// each with what it holds (read from the file itself), and restoring the one
// the operator chooses. Runs on the management window's thread; the files
// are read, and the restore done, on its workers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backups/backup.h"
#include "platform/background_thread.h"
#include "points/books_check.h"
#include "storage/db_error.h"
#include "window/controls/controls.h"
#include "window/pages/workers.h"

namespace quorvel {

// One copy as the list shows it: the file, and its users and the points they
// hold, or why the file could not be read.
struct BackupRow {
  BackupFile file;
  DbError failure;  // kind None when read
  int64_t users = 0;
  int64_t pointsHeld = 0;
};

// Every copy in the folder, newest first, each opened for reading only.
// Reads no file of the plug-in's own connection: takes PluginLock() only
// for a moment at each open and close.
std::vector<BackupRow> ReadBackupRows(const std::string& folder);
// 文件名, 时间, 大小, 用户数, 积分余额合计.
ListRow BackupListRow(const BackupRow& row);

// What a restore came to, as its worker hands it to the window.
struct RestoreOutcome {
  std::string name;  // the copy restored
  RestoreResult result;
  DbResult upgraded;  // the restored file brought up to date
  BooksReport books;  // the books check of the restored file
};

// The message the operator is shown, and the log's lines.
std::string RestoreMessage(const RestoreOutcome& outcome);
std::vector<std::string> RestoreLogLines(const RestoreOutcome& outcome);

// The window's layout: one page, a line on what a restore does, the copies
// and the button.
const WindowLayout& RestoreBackupWindowLayout();

class RestoreBackupWindow {
 public:
  // Files are read and the restore done on the management window's workers;
  // what they find is shown once `main` runs what they posted. `onThrow`
  // hears of an operator's action that threw; `restored` runs after a
  // restore, on the window's thread, to read every list again, this
  // window's among them (without it, this window reads its own).
  RestoreBackupWindow(Controls& main, Workers& workers, ThrowReport onThrow, std::function<void()> restored)
      : main_(main), workers_(workers), onThrow_(std::move(onThrow)), restored_(std::move(restored)) {}
  ~RestoreBackupWindow();
  RestoreBackupWindow(const RestoreBackupWindow&) = delete;
  RestoreBackupWindow& operator=(const RestoreBackupWindow&) = delete;

  // Opens the window or brings it forward, and lists the copies afresh.
  void Show();
  // Lists the copies again if the window is open.
  void Refresh();
  // "按钮_恢复所选备份": asks, then restores the selected copy.
  void RestoreSelected();
  void Close();
  // The open window's controls, or nullptr.
  Controls* Ui();

 private:
  void OnEvent(const ControlEvent& event);
  void ShowRows(std::vector<BackupRow> rows);
  void ShowRestored(const RestoreOutcome& outcome);

  Controls& main_;
  Workers& workers_;
  ThrowReport onThrow_;
  std::function<void()> restored_;
  std::unique_ptr<Controls> ui_;
  std::vector<BackupFile> shown_;  // the list's rows' files, in its order
  bool restoring_ = false;         // one restore at a time
  bool listing_ = false;           // the copies are being read
  bool listAgain_ = false;         // and are to be read again after that
};

}  // namespace quorvel
