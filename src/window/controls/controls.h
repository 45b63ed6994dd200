#pragma once
// The control layer under the management window. Page logic knows controls by
// their names ("编辑框_商品id", "超级列表框_卡密", ...) and talks only to this
// interface, so it never includes windows.h and runs unchanged on the
// headless backend (Linux, tests) and on the native Win32 backend.
//
// Threading: every member is called on the window's thread, except Post(),
// which any thread may call. Names and texts are GBK. No member is named
// after a windows.h macro (MessageBox, ...), so a native backend can include
// both headers.
//
// A backend has three faces:
//  - the page logic's: read and write control state, show dialogs;
//  - the window's: create the controls from the layout, show, close, and
//    report what the operator did as ControlEvents;
//  - the operator's (Operate*): what a person would do with the mouse,
//    used by the simulator's driver; each fires the event the real action
//    would fire and returns "" or a reason why it cannot be done.
//
// This class looks controls up, checks their kinds and the indexes, words
// the refusals and keeps the posted tasks, once for both backends; a backend
// implements the protected members, which see only controls that exist.
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "storage/list_rows.h"
#include "window/controls/window_layout.h"

namespace quorvel {

// A list's rows: held in memory, or read from a source a block at a time as
// they are shown. Either way every row has one text per column of the list.
class ListContent {
 public:
  ListContent() = default;
  ListContent(ListRows rows) : rows_(std::move(rows)) {}  // NOLINT: rows are content
  explicit ListContent(std::shared_ptr<const ListRowSource> source) : source_(std::move(source)) {}

  size_t size() const { return source_ ? source_->Count() : rows_.size(); }
  bool empty() const { return size() == 0; }
  // Every row gets exactly this many texts (missing ones ""), and the key
  // after them when the content is keyed.
  void SetColumns(size_t columns);
  // Each row carries one more text after the shown ones, never shown: what
  // tells its record from another that shows the same texts.
  void SetKeyed() { keyed_ = true; }
  // The row, or null when it does not exist or cannot be read now. Valid
  // until the next call on this content.
  const ListRow* RowAt(size_t row) const;
  // All rows; an unreadable block of a source reads as rows of empty texts.
  ListRows All() const;
  // Held rows only: a source's rows are taken into memory first.
  void Append(ListRow row);

 private:
  void Pad(ListRow& row) const;

  ListRows rows_;
  std::shared_ptr<const ListRowSource> source_;
  size_t columns_ = 0;  // 0: as given
  bool keyed_ = false;
  // The block of a source's rows read last.
  mutable ListRows cache_;
  mutable size_t cacheFirst_ = 0;
};

enum class ControlEventKind {
  PageChanged,  // index: the new current page (after its controls are shown)
  Click,        // control: the button
  ComboChosen,  // control, index: chosen by the operator (not by SetComboIndex)
  MenuItem,     // control: the list right-clicked; item: the chosen item's text
  Closed,       // the operator closed the window; the window is already gone
};

struct ControlEvent {
  ControlEventKind kind;
  std::string control;
  int index = -1;
  std::string item;
};

enum class MessageButtons { Ok, OkCancel };

// What the operator was shown, for the simulator's report and for tests.
struct UiReport {
  enum class Kind { Message, Input, Clipboard };
  Kind kind;
  std::string title;
  std::string text;     // message text, input prompt or clipboard text
  std::string initial;  // input dialogs
  MessageButtons buttons = MessageButtons::Ok;
};

// The operator's answer to a message box or input dialog.
struct UiAnswer {
  bool ok = false;
  std::string text;
};

// Takes over the dialogs (the simulator): called instead of showing them.
// Clipboard texts are reported too (the answer is ignored) and still written.
using UiResponder = std::function<UiAnswer(const UiReport&)>;

class Controls {
 public:
  virtual ~Controls() = default;

  // --- the window ----------------------------------------------------------
  // Builds the window and every control of the layout, hidden, on page 0.
  // The layout must outlive the window.
  bool Create(const WindowLayout& layout);
  virtual void Show() = 0;
  virtual void BringToFront() = 0;
  // Destroys the window (no Closed event); pending posted tasks are dropped.
  virtual void Destroy() = 0;
  virtual bool IsOpen() const = 0;
  // Receives the operator's actions. Set before Create.
  void SetEventHandler(std::function<void(const ControlEvent&)> handler) { handler_ = std::move(handler); }

  // --- control state (no event fires) -----------------------------------------
  // A name that is not a control of that kind reads as empty and is not
  // written.
  bool Has(const std::string& control) const { return Design(control) != nullptr; }
  std::string Text(const std::string& control) const;
  void SetText(const std::string& control, const std::string& text);
  bool Checked(const std::string& control) const;
  void SetChecked(const std::string& control, bool checked);
  // -1 when no item is selected.
  int ComboIndex(const std::string& control) const;
  // Out of range (below -1, past the last item): nothing changes.
  void SetComboIndex(const std::string& control, int index);
  virtual int CurrentPage() const = 0;

  // --- report-style lists -------------------------------------------------------
  void ClearList(const std::string& list);
  // A row holds exactly one text per column, as the report view shows it.
  void AppendRow(const std::string& list, const ListRow& texts);
  // Replaces every row at once (redrawing suspended on a real screen).
  void SetRows(const std::string& list, ListContent rows);
  int RowCount(const std::string& list) const;
  // The shown texts; empty when the row does not exist.
  ListRow Row(const std::string& list, int row) const;
  ListRows Rows(const std::string& list) const;
  // The hidden key of a keyed list's row; "" when there is none.
  std::string RowKey(const std::string& list, int row) const;
  // The first selected row, -1 when none.
  int SelectedRow(const std::string& list) const;
  // -1 clears the selection; a row that does not exist changes nothing.
  void SetSelectedRow(const std::string& list, int row);

  // --- dialogs (information icon; answered by the responder when one is set) ---
  // True only for OK.
  bool ShowMessage(const std::string& title, const std::string& text, MessageButtons buttons);
  // The entered text, or nothing when cancelled.
  std::optional<std::string> AskInput(const std::string& title, const std::string& prompt,
                                      const std::string& initial);
  void SetClipboardText(const std::string& text);
  void SetUiResponder(UiResponder responder) { responder_ = std::move(responder); }
  // The one set, so a side window's dialogs are answered as this window's are.
  const UiResponder& Responder() const { return responder_; }

  // --- the window's thread ---------------------------------------------------------
  // Queues the task to run on the window's thread. Safe from any thread; the
  // task is dropped if the window is destroyed first.
  void Post(std::function<void()> task);
  // Runs the tasks posted so far, on the calling (window's) thread; false
  // when there was none. A real window runs them from its message loop anyway.
  bool RunPosted();

  // The slips of the window's own code so far, taken: each name it asked for
  // that the layout has not, or whose control is of another kind. Tests fail
  // on any; the operator's actions below are not counted (their names come
  // from outside and are answered with a reason).
  std::vector<std::string> TakeSlips();

  // --- the operator's actions (simulator driver) ---------------------------------
  // Each returns "" or why the action cannot be done.
  std::string OperateSelectPage(int index);
  std::string OperateSetText(const std::string& control, const std::string& text);
  std::string OperateCheck(const std::string& control, bool checked);
  std::string OperateChoose(const std::string& control, int index);
  std::string OperateSelectRow(const std::string& list, int row);
  std::string OperateClick(const std::string& button);
  // Right-clicks the list and picks the item of its popup menu (an item of a
  // submenu by its own text).
  std::string OperateMenu(const std::string& list, const std::string& item);
  std::string OperateClose();

 protected:
  // What a backend implements. The names and kinds are checked already: a
  // member taking a ControlSpec is called only for a control the window holds
  // whose kind fits, and indexes are in range.

  // Builds the window from the layout (Create has recorded it) and opens the
  // task queue once the window is there.
  virtual bool Build(const WindowLayout& layout) = 0;
  // The design of a control the window holds, null when it holds none of
  // that name (also while closed).
  virtual const ControlSpec* Design(const std::string& name) const = 0;

  virtual std::string ReadText(const ControlSpec& control) const = 0;
  virtual void WriteText(const ControlSpec& control, const std::string& text) = 0;
  virtual bool ReadChecked(const ControlSpec& box) const = 0;
  virtual void WriteChecked(const ControlSpec& box, bool checked) = 0;
  virtual int ReadComboIndex(const ControlSpec& combo) const = 0;
  virtual void WriteComboIndex(const ControlSpec& combo, int index) = 0;
  // A list's rows, each already one text per column.
  virtual const ListContent& ListRowsOf(const ControlSpec& list) const = 0;
  virtual void ClearRows(const ControlSpec& list) = 0;
  virtual void AddRow(const ControlSpec& list, ListRow row) = 0;
  virtual void ReplaceRows(const ControlSpec& list, ListContent rows) = 0;
  virtual int ReadSelectedRow(const ControlSpec& list) const = 0;
  virtual void WriteSelectedRow(const ControlSpec& list, int row) = 0;

  // The operator's actions, each firing what the real one fires.
  virtual void SwitchPage(int index) = 0;  // not the current page
  virtual void ChooseItem(const ControlSpec& combo, int index) = 0;
  virtual void ClickButton(const ControlSpec& button) = 0;
  // False when the menu the window built has no such item.
  virtual bool ChooseMenuItem(const MenuSpec& menu, const std::string& item) = 0;
  virtual void CloseByOperator() = 0;

  virtual bool DoShowMessage(const std::string& title, const std::string& text, MessageButtons buttons) = 0;
  virtual std::optional<std::string> DoAskInput(const std::string& title, const std::string& prompt,
                                                  const std::string& initial) = 0;
  virtual void DoWriteClipboard(const std::string& text) = 0;

  // The posted tasks: Post wakes the window's thread once (true when the
  // wake-up is on its way) until RunQueuedTasks has emptied the queue.
  virtual bool WakeForTasks() = 0;
  // Runs what RunPosted ran; a real window shows what the tasks changed.
  virtual void AfterPostedTasks() {}
  bool RunQueuedTasks();
  // The window is there: tasks are taken from now on (none from before).
  void OpenTaskQueue();
  // The window is gone: tasks posted from now on, and those waiting, are dropped.
  void CloseTaskQueue();

  const WindowLayout* Layout() const { return layout_; }
  void Fire(const ControlEvent& event) {
    if (handler_) handler_(event);
  }

 private:
  // Null when the control does not exist or is of another kind (any kind
  // when `kinds` is empty). Find, for the window's own code, keeps the slips;
  // FindForOperator, for the operator's actions, does not.
  const ControlSpec* Find(const std::string& name, std::initializer_list<ControlKind> kinds) const;
  const ControlSpec* FindForOperator(const std::string& name, std::initializer_list<ControlKind> kinds) const;
  std::string Missing(const std::string& what, const std::string& name) const;

  std::function<void(const ControlEvent&)> handler_;
  UiResponder responder_;
  const WindowLayout* layout_ = nullptr;

  // Tasks handed over by other threads.
  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
  bool accepting_ = false;  // false while there is no window
  bool signalled_ = false;  // a wake-up is on its way

  mutable std::mutex slipsMutex_;
  mutable std::vector<std::string> slips_;
};

// The backend of this platform: native on Windows, headless elsewhere.
std::unique_ptr<Controls> CreatePlatformControls();

}  // namespace quorvel
