/*
 * Keeps a window in memory as a map from control name to state, and reports the operator's actions
 * as events through Fire. Build must come first: it fills the map that the reading, writing and
 * list methods reach through At, and At throws for a name the map lacks. Destroy empties that map
 * again. Dialogs draw on a separate pair, a queue of prepared answers and a record of what was
 * shown, which rebuilding the window leaves alone.
 */
#include "window/headless/headless_backend.h"

namespace quorvel {

HeadlessControls::HeadlessControls() = default;
HeadlessControls::~HeadlessControls() = default;

// The states point into layout.controls, so the layout must outlive them and its vector must not
// be changed meanwhile. If two controls share a name, the later one replaces the earlier.
bool HeadlessControls::Build(const WindowLayout& layout) {
  controls_.clear();
  for (const ControlSpec& design : layout.controls) {
    State s;
    s.design = &design;
    s.text = design.caption;
    s.index = design.kind == ControlKind::ComboBox ? design.selected : -1;
    controls_[design.name] = std::move(s);
  }
  page_ = 0;
  open_ = true;
  shown_ = false;
  OpenTaskQueue();
  return true;
}

void HeadlessControls::Show() { shown_ = true; }

void HeadlessControls::BringToFront() { ++broughtToFront_; }

void HeadlessControls::Destroy() {
  open_ = false;
  controls_.clear();
  CloseTaskQueue();
}

bool HeadlessControls::IsOpen() const { return open_; }

int HeadlessControls::CurrentPage() const { return page_; }

// After Destroy the map is empty, so each name gives nullptr, just as an unknown one does.
const ControlSpec* HeadlessControls::Design(const std::string& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second.design;
}

std::string HeadlessControls::ReadText(const ControlSpec& control) const { return At(control).text; }

void HeadlessControls::WriteText(const ControlSpec& control, const std::string& text) { At(control).text = text; }

bool HeadlessControls::ReadChecked(const ControlSpec& box) const { return At(box).checked; }

void HeadlessControls::WriteChecked(const ControlSpec& box, bool checked) { At(box).checked = checked; }

int HeadlessControls::ReadComboIndex(const ControlSpec& combo) const { return At(combo).index; }

void HeadlessControls::WriteComboIndex(const ControlSpec& combo, int index) { At(combo).index = index; }

const ListContent& HeadlessControls::ListRowsOf(const ControlSpec& list) const { return At(list).rows; }

// The selection goes with the rows, as in a report view.
void HeadlessControls::ClearRows(const ControlSpec& list) {
  State& s = At(list);
  s.rows = ListContent();
  s.index = -1;
}

void HeadlessControls::AddRow(const ControlSpec& list, ListRow row) { At(list).rows.Append(std::move(row)); }

void HeadlessControls::ReplaceRows(const ControlSpec& list, ListContent rows) {
  State& s = At(list);
  s.rows = std::move(rows);
  // The old row number would point at some other record in the new rows.
  s.index = -1;
}

int HeadlessControls::ReadSelectedRow(const ControlSpec& list) const { return At(list).index; }

void HeadlessControls::WriteSelectedRow(const ControlSpec& list, int row) { At(list).index = row; }

void HeadlessControls::SwitchPage(int index) {
  // Stored before the event fires, so a handler that asks CurrentPage gets the new page.
  page_ = index;
  Fire({ControlEventKind::PageChanged, Layout()->tabName, index, ""});
}

void HeadlessControls::ChooseItem(const ControlSpec& combo, int index) {
  At(combo).index = index;
  Fire({ControlEventKind::ComboChosen, combo.name, index, ""});
}

void HeadlessControls::ClickButton(const ControlSpec& button) {
  Fire({ControlEventKind::Click, button.name, -1, ""});
}

bool HeadlessControls::ChooseMenuItem(const MenuSpec& menu, const std::string& item) {
  // The event names the list the menu belongs to, not the menu; the chosen item travels as the
  // text.
  Fire({ControlEventKind::MenuItem, menu.list, -1, item});
  return true;
}

void HeadlessControls::CloseByOperator() {
  // Closed first, so a handler of Closed finds IsOpen false and the controls gone.
  Destroy();
  Fire({ControlEventKind::Closed, "", -1, ""});
}

void HeadlessControls::QueueAnswer(bool ok, const std::string& text) { answers_.push_back({ok, text}); }

std::vector<UiReport> HeadlessControls::TakeShown() {
  std::vector<UiReport> shown;
  // The swap leaves the record empty, so the next call returns only what was shown since this one.
  shown.swap(shown_ui_);
  return shown;
}

std::string HeadlessControls::Clipboard() const { return clipboard_; }

int HeadlessControls::BroughtToFront() const { return broughtToFront_; }

bool HeadlessControls::DoShowMessage(const std::string& title, const std::string& text, MessageButtons buttons) {
  shown_ui_.push_back({UiReport::Kind::Message, title, text, "", buttons});
  // The message is recorded even when no answer waits; an empty queue counts as cancel.
  if (answers_.empty()) return false;
  UiAnswer a = answers_.front();
  answers_.pop_front();
  return a.ok;
}

std::optional<std::string> HeadlessControls::DoAskInput(const std::string& title, const std::string& prompt,
                                                          const std::string& initial) {
  shown_ui_.push_back({UiReport::Kind::Input, title, prompt, initial, MessageButtons::OkCancel});
  if (answers_.empty()) return std::nullopt;
  UiAnswer a = answers_.front();
  answers_.pop_front();
  // Cancel gives nullopt, while OK with an empty text gives an empty string, so callers can tell
  // the two apart.
  if (!a.ok) return std::nullopt;
  return a.text;
}

void HeadlessControls::DoWriteClipboard(const std::string& text) {
  shown_ui_.push_back({UiReport::Kind::Clipboard, "", text, "", MessageButtons::Ok});
  clipboard_ = text;
}

}  // namespace quorvel
