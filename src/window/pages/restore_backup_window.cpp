/*
 * Lists the database copies of the backup folder in a window of its own and restores the chosen
 * one. Refresh and RestoreSelected each start a worker, which posts its result through the main
 * window's controls, as this window may be closed by then; ShowRows and ShowRestored take it from
 * there. The listing and restoring flags are changed outside the workers' own steps. The selection
 * is only a row number, so shown_ has to keep the order of the rows on the list.
 */
#include "window/pages/restore_backup_window.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "host/host_api.h"
#include "platform/clock.h"
#include "platform/config_dir.h"
#include "points/ledger_figures.h"
#include "shop/shop_database.h"
#include "storage/database.h"
#include "storage/sqlite_db.h"
#include "window/controls/control_names.h"
#include "window/controls/window_layout.h"
#include "window/pages/page_context.h"

namespace quorvel {
namespace {

constexpr char kLogPrefix[] = "插件例子消息 | ";

WindowLayout BuildRestoreBackupLayout() {
  WindowLayout w;
  w.title = "恢复备份";
  w.x = 100;
  w.y = 80;
  w.width = 700;
  w.height = 440;
  w.tabName = "选择夹_恢复备份";
  w.tabX = 4;
  w.tabY = 6;
  w.tabWidth = 684;
  w.tabHeight = 396;
  w.pageCaptions = {"恢复备份"};
  w.controls = {
      LayoutControl(ctl::kRestoreHintLabel, ControlKind::Label, "",
                    "恢复后，所选备份之后的充值、订单和积分调整都被替换；恢复前的数据库先另存一份。", 8, 30, 660, 18),
      LayoutList(ctl::kBackupsList, 4, 52, 674, 300,
                 {{"文件名", 220}, {"时间", 150}, {"大小", 80}, {"用户数", 70}, {"积分余额合计", 110}}),
      LayoutControl(ctl::kRestoreSelectedButton, ControlKind::Button, "", "恢复所选备份", 558, 360, 110, 28),
  };
  return w;
}

std::string TwoDigits(int n) {
  char text[8];
  // The remainder keeps the number to two digits, so it fits the buffer: 7 becomes 07.
  std::snprintf(text, sizeof text, "%02d", n % 100);
  return text;
}

std::string DateText(const LocalDateTime& t) {
  return std::to_string(t.year) + "-" + TwoDigits(t.month) + "-" + TwoDigits(t.day);
}

std::string SizeText(uint64_t bytes) {
  constexpr uint64_t kKb = 1024, kMb = kKb * 1024;
  // Below 1 MB the size is rounded up, so 1 byte shows as 1 KB and 1536 bytes as 2 KB; 1572864
  // bytes show as 1.5 MB.
  if (bytes < kMb) return std::to_string((bytes + kKb - 1) / kKb) + " KB";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / static_cast<double>(kMb));
  return text;
}

// The books' verdict as the log words it, without the log's prefix.
std::string BooksVerdict(const BooksReport& books) {
  std::string line = BooksLogLine(books);
  const std::string prefix = kLogPrefix;
  // A line without the prefix, or shorter than it, is returned whole.
  return line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size()) : line;
}

}  // namespace

const WindowLayout& RestoreBackupWindowLayout() {
  static const WindowLayout layout = BuildRestoreBackupLayout();
  return layout;
}

// A copy that cannot be opened or read still gets its row, with the reason in failure, and the
// others are read all the same.
std::vector<BackupRow> ReadBackupRows(const std::string& folder) {
  std::vector<BackupRow> rows;
  for (BackupFile& file : ListBackups(folder)) {
    BackupRow row;
    row.file = std::move(file);
    SqliteDB db;
    const DbResult opened = db.OpenFileReadOnly(row.file.path);
    if (!opened) {
      row.failure = opened.failure;
    } else if (!ReadPointsHeld(db, row.users, row.pointsHeld, row.failure) && !row.failure.Failed()) {
      // A read that fails without a reason is given one, because BackupListRow tells a readable
      // copy by failure alone and would otherwise show 0 users and 0 points.
      row.failure = UnexplainedError();
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Gives five texts in either case, to match the five columns. When the file's details are not
// known, the time is the parsed day alone and the size is empty; an unreadable copy has its reason
// in the last column.
ListRow BackupListRow(const BackupRow& row) {
  const BackupFile& f = row.file;
  const LocalDateTime& t = f.modified;
  ListRow texts = {f.name,
                   f.known ? DateText(t) + " " + TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second)
                           : DateText(f.parsed.day),
                   f.known ? SizeText(f.bytes) : ""};
  if (row.failure.Failed()) {
    texts.push_back("无法读取");
    texts.push_back(DbErrorOperatorText(row.failure));
  } else {
    texts.push_back(std::to_string(row.users));
    texts.push_back(std::to_string(row.pointsHeld));
  }
  return texts;
}

// An upgrade that failed does not make the restore a failed one: it adds a line to the message of
// success.
std::string RestoreMessage(const RestoreOutcome& o) {
  if (!o.result.restored) return "恢复失败，数据库没有改变：" + RestoreFailureText(o.result);
  std::string text = "已用备份" + o.name + "恢复数据库。\r\n恢复前的数据库已另存为：" + o.result.savedAs + "\r\n" +
                     BooksVerdict(o.books);
  if (!o.upgraded) text += "\r\n数据库升级未完成：" + DbErrorOperatorText(o.upgraded.failure);
  return text;
}

// A failed restore gives one line. A successful one gives two, or three when the upgrade failed,
// with the books' verdict last.
std::vector<std::string> RestoreLogLines(const RestoreOutcome& o) {
  if (!o.result.restored)
    return {std::string(kLogPrefix) + "恢复备份失败，数据库没有改变：" + o.name + " 原因：" +
            RestoreFailureText(o.result)};
  std::vector<std::string> lines = {std::string(kLogPrefix) + "已用备份" + o.name + "恢复数据库，恢复前的数据库已另存为" +
                                    o.result.savedAs};
  if (!o.upgraded) lines.push_back(DatabaseOpenedLogLine({DatabaseOpened::Outcome::NotUpToDate, o.upgraded.failure}));
  lines.push_back(BooksLogLine(o.books));
  return lines;
}

RestoreBackupWindow::~RestoreBackupWindow() { Close(); }

void RestoreBackupWindow::Show() {
  if (Ui()) {
    ui_->BringToFront();
  } else {
    // A window the operator closed is made anew: its controls are never
    // released inside their own close event.
    ui_ = CreatePlatformControls();
    ui_->SetEventHandler([this](const ControlEvent& event) { RunReportingThrows([&] { OnEvent(event); }, onThrow_); });
    // Its questions are answered as the main window's are.
    ui_->SetUiResponder(main_.Responder());
    // On failure the window is destroyed and nothing is listed; the next Show finds it not open
    // and makes another.
    if (!ui_->Create(RestoreBackupWindowLayout())) {
      ui_->Destroy();
      return;
    }
    // The new list is empty until the rows arrive, so files of an earlier window must not remain
    // selectable by number.
    shown_.clear();
    ui_->Show();
  }
  Refresh();
}

void RestoreBackupWindow::Refresh() {
  if (!Ui()) return;
  // One read of the folder at a time; a second asked meanwhile follows it.
  if (listing_) {
    listAgain_ = true;
    return;
  }
  listing_ = true;
  workers_.Start([this] {
    std::vector<BackupRow> rows = ReadBackupRows(BackupFolder(CurrentConfigDir()));
    main_.Post([this, rows = std::move(rows)]() mutable { ShowRows(std::move(rows)); });
  });
}

void RestoreBackupWindow::ShowRows(std::vector<BackupRow> rows) {
  // Cleared before Refresh is called below, which would otherwise only set listAgain_ again and
  // start no read.
  listing_ = false;
  if (listAgain_) {
    listAgain_ = false;
    Refresh();
    return;
  }
  // The window was closed during the read, so the rows are dropped; the next Show reads the folder
  // again.
  if (!Ui()) return;
  ListRows texts;
  shown_.clear();
  for (BackupRow& row : rows) {
    // The texts are made before the file is moved out of the row.
    texts.push_back(BackupListRow(row));
    shown_.push_back(std::move(row.file));
  }
  ui_->SetRows(ctl::kBackupsList, std::move(texts));
}

void RestoreBackupWindow::OnEvent(const ControlEvent& event) {
  if (event.kind == ControlEventKind::Click && event.control == ctl::kRestoreSelectedButton) RestoreSelected();
}

void RestoreBackupWindow::RestoreSelected() {
  if (!Ui()) return;
  const int row = ui_->SelectedRow(ctl::kBackupsList);
  // Covers no selection as well as a number beyond the files known.
  if (row < 0 || row >= static_cast<int>(shown_.size())) {
    Tell(*ui_, "请先在列表中选择要恢复的备份。");
    return;
  }
  if (restoring_) {
    Tell(*ui_, "上一次恢复还在进行，请稍候。");
    return;
  }
  // A copy, since a listing that ends while the question is open replaces shown_.
  const BackupFile file = shown_[row];
  const std::string question = "确定用备份“" + file.name +
                               "”恢复数据库吗？\r\n这份备份之后的充值、订单和积分调整都将被替换为备份时的样子，"
                               "此后已处理的订单回到备份时的状态。\r\n恢复前，当前的数据库会先另存到备份文件夹。";
  if (!ui_->ShowMessage(kNoticeTitle, question, MessageButtons::OkCancel)) return;
  // Set only after OK, so Cancel leaves the way free; ShowRestored clears it after success and
  // failure alike.
  restoring_ = true;
  workers_.Start([this, file] {
    // If the restore fails, upgraded and books may keep their starting values; the message and the
    // log lines look at them only after a successful restore.
    RestoreOutcome outcome;
    outcome.name = file.name;
    // Brought up to date and checked before chat may read it: the lock is
    // still held.
    outcome.result = RestoreBackup(PluginDb(), CurrentConfigDir(), file.path, NowLocal(), [&outcome] {
      outcome.upgraded = UpgradeOpenDatabase();
      outcome.books = CheckBooks();
    });
    main_.Post([this, outcome = std::move(outcome)] { ShowRestored(outcome); });
  });
}

void RestoreBackupWindow::ShowRestored(const RestoreOutcome& outcome) {
  restoring_ = false;
  for (const std::string& line : RestoreLogLines(outcome)) Host().AppendLogs(line);
  // With this window closed in the meantime, the main window tells the operator how the restore
  // ended.
  Controls& ui = Ui() ? *ui_ : main_;
  ui.ShowMessage(kNoticeTitle, RestoreMessage(outcome), MessageButtons::Ok);
  // After a failed restore the database is unchanged, so no list needs reading again.
  if (!outcome.result.restored) return;
  if (restored_)
    restored_();
  else
    Refresh();
}

void RestoreBackupWindow::Close() {
  // Destroyed but not released: Ui() gives nullptr once the window is no longer open, and the next
  // Show replaces the object.
  if (ui_) ui_->Destroy();
}

Controls* RestoreBackupWindow::Ui() { return ui_ && ui_->IsOpen() ? ui_.get() : nullptr; }

}  // namespace quorvel
