/*
 * Checks requests that name a control against its design and passes them to the backend's read and
 * write functions. Page code comes in through Find, which records wrong names; operator actions go
 * through FindForOperator and return a failure as text. List rows live in ListContent, held in
 * memory or fetched in blocks from a source. Tasks from other threads wait in posted_ under
 * mutex_: Post accepts them between OpenTaskQueue and CloseTaskQueue, and RunPosted runs them in
 * order.
 */
#include "window/controls/controls.h"

#include <algorithm>
#include <utility>

namespace quorvel {

bool Controls::Create(const WindowLayout& layout) {
  // Only the address is kept, so the layout must outlive its use here: Find, OperateSelectPage and
  // OperateMenu read it later.
  layout_ = &layout;
  return Build(layout);
}

const ControlSpec* Controls::Find(const std::string& name, std::initializer_list<ControlKind> kinds) const {
  const ControlSpec* design = Design(name);
  const bool fits = design && (!kinds.size() || std::find(kinds.begin(), kinds.end(), design->kind) != kinds.end());
  // The window's own code names only controls of its layout, of the kind it
  // means: anything else is a slip in the code (a misspelt name would read ""
  // and write nothing), kept for the tests to fail on. A name the layout
  // holds but the closed window does not is no slip.
  if (!fits && layout_) {
    const ControlSpec* planned = layout_->Find(name);
    // Three cases: a name the layout lacks, a control of another kind, and one that is planned but
    // not present now; the last leaves slip empty, so nothing is recorded.
    std::string slip = !planned ? "no control " + name : design ? name + " is not of the kind asked for" : "";
    std::lock_guard<std::mutex> lock(slipsMutex_);
    // A window left open for days keeps the first ones only.
    if (!slip.empty() && slips_.size() < 100) slips_.push_back(std::move(slip));
  }
  return fits ? design : nullptr;
}

const ControlSpec* Controls::FindForOperator(const std::string& name, std::initializer_list<ControlKind> kinds) const {
  const ControlSpec* design = Design(name);
  // A wrong name here comes from whoever drives the window, not from page code, so it is not
  // recorded as a slip; the caller turns the null into a message through Missing.
  if (!design) return nullptr;
  if (kinds.size() && std::find(kinds.begin(), kinds.end(), design->kind) == kinds.end()) return nullptr;
  return design;
}

std::vector<std::string> Controls::TakeSlips() {
  std::lock_guard<std::mutex> lock(slipsMutex_);
  // Leaves an empty list behind, so the next call returns only newer slips and the limit of 100
  // starts afresh.
  return std::exchange(slips_, {});
}

std::string Controls::Missing(const std::string& what, const std::string& name) const {
  return Design(name) ? name + " is not " + what : "no control " + name;
}

// --- control state ---------------------------------------------------------------

std::string Controls::Text(const std::string& control) const {
  const ControlSpec* c = Find(control, {});
  return c ? ReadText(*c) : std::string();
}

void Controls::SetText(const std::string& control, const std::string& text) {
  if (const ControlSpec* c = Find(control, {})) WriteText(*c, text);
}

bool Controls::Checked(const std::string& control) const {
  const ControlSpec* c = Find(control, {ControlKind::CheckBox});
  return c && ReadChecked(*c);
}

void Controls::SetChecked(const std::string& control, bool checked) {
  if (const ControlSpec* c = Find(control, {ControlKind::CheckBox})) WriteChecked(*c, checked);
}

int Controls::ComboIndex(const std::string& control) const {
  const ControlSpec* c = Find(control, {ControlKind::ComboBox});
  return c ? ReadComboIndex(*c) : -1;
}

void Controls::SetComboIndex(const std::string& control, int index) {
  const ControlSpec* c = Find(control, {ControlKind::ComboBox});
  if (c && index >= -1 && index < static_cast<int>(c->items.size())) WriteComboIndex(*c, index);
}

// --- list content -------------------------------------------------------------------

namespace {
// A source's rows are read this many at a time: a screenful and more, so
// scrolling line by line reads the file once a block.
constexpr size_t kBlockRows = 256;
}  // namespace

void ListContent::SetColumns(size_t columns) {
  columns_ = columns;
  for (ListRow& row : rows_) Pad(row);
  // Cached rows were padded to the old width; dropping them makes RowAt fetch and pad them again.
  cache_.clear();
}

void ListContent::Pad(ListRow& row) const {
  // Cuts as well as fills. A keyed list of 8 columns keeps 9 cells, the last being the hidden key.
  // With 0 columns the width is not set yet and rows stay as given.
  if (columns_ > 0) row.resize(columns_ + (keyed_ ? 1 : 0));
}

// The pointer leads into rows_ or cache_. With a source, a later call for a row outside the block
// replaces the cache, so copy the row before asking for another.
const ListRow* ListContent::RowAt(size_t row) const {
  if (!source_) return row < rows_.size() ? &rows_[row] : nullptr;
  if (row >= source_->Count()) return nullptr;
  if (row < cacheFirst_ || row >= cacheFirst_ + cache_.size()) {
    // The block around the row: drawing goes up as well as down.
    const size_t first = row > kBlockRows / 4 ? row - kBlockRows / 4 : 0;
    // The block starts 64 rows back where possible: in a long source, row 1000 loads rows 936 to
    // 1191 and row 40 loads 0 to 255.
    ListRows block;
    // Emptied before the fetch, so after a failure no old rows remain and the next call tries
    // again.
    cache_.clear();
    if (!source_->Fetch(first, std::min(kBlockRows, source_->Count() - first), block)) return nullptr;
    for (ListRow& texts : block) Pad(texts);
    cache_ = std::move(block);
    cacheFirst_ = first;
    if (row >= cacheFirst_ + cache_.size()) return nullptr;
  }
  return &cache_[row - cacheFirst_];
}

ListRows ListContent::All() const {
  if (!source_) return rows_;
  ListRows all;
  const size_t count = source_->Count();
  all.reserve(count);
  for (size_t first = 0; first < count; first += kBlockRows * 16) {
    const size_t n = std::min(kBlockRows * 16, count - first);
    // A failed block is filled with blank rows so that later ones keep their positions: with 10000
    // rows the blocks start at 0, 4096 and 8192, and losing the second leaves 4096 to 8191 blank.
    if (!source_->Fetch(first, n, all)) all.resize(first + n);
  }
  all.resize(count);
  for (ListRow& row : all) Pad(row);
  return all;
}

void ListContent::Append(ListRow row) {
  if (source_) {
    // Appending needs the rows in memory, so a source is first read out in full. All must run
    // before the reset, since it reads through source_.
    rows_ = All();
    source_.reset();
    cache_.clear();
  }
  Pad(row);
  rows_.push_back(std::move(row));
}

// --- lists --------------------------------------------------------------------------

void Controls::ClearList(const std::string& list) {
  if (const ControlSpec* c = Find(list, {ControlKind::List})) ClearRows(*c);
}

void Controls::AppendRow(const std::string& list, const ListRow& texts) {
  const ControlSpec* c = Find(list, {ControlKind::List});
  if (!c) return;
  ListRow row = texts;
  row.resize(c->columns.size());
  AddRow(*c, std::move(row));
}

void Controls::SetRows(const std::string& list, ListContent rows) {
  const ControlSpec* c = Find(list, {ControlKind::List});
  if (!c) return;
  // Keying comes before SetColumns, whose padding would otherwise cut off each row's key cell.
  if (c->keyed) rows.SetKeyed();
  rows.SetColumns(c->columns.size());
  ReplaceRows(*c, std::move(rows));
}

int Controls::RowCount(const std::string& list) const {
  const ControlSpec* c = Find(list, {ControlKind::List});
  return c ? static_cast<int>(ListRowsOf(*c).size()) : 0;
}

ListRow Controls::Row(const std::string& list, int row) const {
  const ControlSpec* c = Find(list, {ControlKind::List});
  if (!c || row < 0) return {};
  const ListRow* texts = ListRowsOf(*c).RowAt(static_cast<size_t>(row));
  if (!texts) return {};
  ListRow shown = *texts;
  shown.resize(std::min(shown.size(), c->columns.size()));
  return shown;
}

ListRows Controls::Rows(const std::string& list) const {
  const ControlSpec* c = Find(list, {ControlKind::List});
  if (!c) return {};
  ListRows rows = ListRowsOf(*c).All();
  for (ListRow& row : rows) row.resize(std::min(row.size(), c->columns.size()));
  return rows;
}

std::string Controls::RowKey(const std::string& list, int row) const {
  const ControlSpec* c = Find(list, {ControlKind::List});
  if (!c || row < 0) return "";
  const ListRow* texts = ListRowsOf(*c).RowAt(static_cast<size_t>(row));
  // The key is the cell right after the visible columns, index 8 in a list of 8; an unkeyed row
  // has no such cell and gives an empty text.
  return texts && texts->size() > c->columns.size() ? (*texts)[c->columns.size()] : "";
}

int Controls::SelectedRow(const std::string& list) const {
  const ControlSpec* c = Find(list, {ControlKind::List});
  return c ? ReadSelectedRow(*c) : -1;
}

void Controls::SetSelectedRow(const std::string& list, int row) {
  const ControlSpec* c = Find(list, {ControlKind::List});
  if (c && row >= -1 && row < static_cast<int>(ListRowsOf(*c).size())) WriteSelectedRow(*c, row);
}

// --- the window's thread ---------------------------------------------------------------

void Controls::Post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!accepting_) return;
  posted_.push_back(std::move(task));
  // One wake-up at a time: a busy worker must not fill the message queue.
  if (!signalled_) signalled_ = WakeForTasks();
}

bool Controls::RunPosted() {
  bool ran = RunQueuedTasks();
  AfterPostedTasks();
  return ran;
}

bool Controls::RunQueuedTasks() {
  bool ran = false;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // signalled_ is cleared under the same lock that finds the queue empty, so a task posted
      // right after brings its own wake-up. The accepting_ test stops the loop when a task has
      // closed the queue.
      if (posted_.empty() || !accepting_) {
        signalled_ = false;
        return ran;
      }
      task = std::move(posted_.front());
      posted_.pop_front();
    }
    // Runs without the lock, because a task may itself call Post or CloseTaskQueue, which take
    // mutex_. A task it posts runs in this same loop.
    task();
    ran = true;
  }
}

void Controls::OpenTaskQueue() {
  std::lock_guard<std::mutex> lock(mutex_);
  posted_.clear();
  accepting_ = true;
  // CloseTaskQueue leaves this flag alone; if it stayed true from before, the first Post would
  // send no wake-up and its task would wait.
  signalled_ = false;
}

void Controls::CloseTaskQueue() {
  std::lock_guard<std::mutex> lock(mutex_);
  accepting_ = false;
  posted_.clear();
}

// --- the operator's actions -------------------------------------------------------------

std::string Controls::OperateSelectPage(int index) {
  if (!IsOpen()) return "the window is closed";
  if (!layout_ || index < 0 || index >= static_cast<int>(layout_->pageCaptions.size()))
    return "no page " + std::to_string(index);
  // A click on the current tab changes nothing and fires nothing.
  if (index == CurrentPage()) return "";
  SwitchPage(index);
  return "";
}

std::string Controls::OperateSetText(const std::string& control, const std::string& text) {
  const ControlSpec* c = FindForOperator(control, {ControlKind::Edit, ControlKind::MultiLineEdit});
  if (!c) return Missing("an edit box", control);
  WriteText(*c, text);
  return "";
}

std::string Controls::OperateCheck(const std::string& control, bool checked) {
  const ControlSpec* c = FindForOperator(control, {ControlKind::CheckBox});
  if (!c) return Missing("a check box", control);
  WriteChecked(*c, checked);
  return "";
}

std::string Controls::OperateChoose(const std::string& control, int index) {
  const ControlSpec* c = FindForOperator(control, {ControlKind::ComboBox});
  if (!c) return Missing("a combo box", control);
  if (index < 0 || index >= static_cast<int>(c->items.size()))
    return control + " has no item " + std::to_string(index);
  ChooseItem(*c, index);
  return "";
}

std::string Controls::OperateSelectRow(const std::string& list, int row) {
  const ControlSpec* c = FindForOperator(list, {ControlKind::List});
  if (!c) return Missing("a list", list);
  if (row < -1 || row >= static_cast<int>(ListRowsOf(*c).size()))
    return list + " has no row " + std::to_string(row);
  WriteSelectedRow(*c, row);
  return "";
}

std::string Controls::OperateClick(const std::string& button) {
  const ControlSpec* c = FindForOperator(button, {ControlKind::Button});
  if (!c) return Missing("a button", button);
  ClickButton(*c);
  return "";
}

std::string Controls::OperateMenu(const std::string& list, const std::string& item) {
  if (!FindForOperator(list, {ControlKind::List})) return Missing("a list", list);
  const MenuSpec* menu = layout_ ? layout_->MenuOf(list) : nullptr;
  if (!menu) return list + " has no popup menu";
  // ChooseMenuItem is tried only for an item the menu holds; if it fails too, the answer is the
  // same text.
  if (!MenuHasAction(*menu, item) || !ChooseMenuItem(*menu, item)) return menu->name + " has no item " + item;
  return "";
}

std::string Controls::OperateClose() {
  if (!IsOpen()) return "the window is closed";
  CloseByOperator();
  return "";
}

// --- dialogs --------------------------------------------------------------------------------

bool Controls::ShowMessage(const std::string& title, const std::string& text, MessageButtons buttons) {
  if (responder_) {
    UiReport report{UiReport::Kind::Message, title, text, "", buttons};
    return responder_(report).ok;
  }
  return DoShowMessage(title, text, buttons);
}

std::optional<std::string> Controls::AskInput(const std::string& title, const std::string& prompt,
                                              const std::string& initial) {
  if (responder_) {
    UiReport report{UiReport::Kind::Input, title, prompt, initial, MessageButtons::OkCancel};
    UiAnswer answer = responder_(report);
    // ok decides, not the text: an empty text with ok is an entry, while a refusal gives nothing.
    if (!answer.ok) return std::nullopt;
    return answer.text;
  }
  return DoAskInput(title, prompt, initial);
}

void Controls::SetClipboardText(const std::string& text) {
  if (responder_) responder_({UiReport::Kind::Clipboard, "", text, "", MessageButtons::Ok});
  DoWriteClipboard(text);
}

}  // namespace quorvel
