#pragma once
// The control layer in memory: every control of the layout as plain state,
// the operator's actions as direct events, dialogs answered from a queue.
// Linux uses it as the window; tests and the simulator drive it by name.
#include <deque>
#include <map>

#include "window/controls/controls.h"

namespace quorvel {

class HeadlessControls : public Controls {
 public:
  HeadlessControls();
  ~HeadlessControls() override;

  void Show() override;
  void BringToFront() override;
  void Destroy() override;
  bool IsOpen() const override;
  int CurrentPage() const override;

  // For tests without a responder: the answers the next dialogs get (none
  // queued: cancel), what was shown, and the clipboard.
  void QueueAnswer(bool ok, const std::string& text = "");
  std::vector<UiReport> TakeShown();
  std::string Clipboard() const;
  // How often BringToFront ran (the window is kept, not made again).
  int BroughtToFront() const;

 protected:
  bool Build(const WindowLayout& layout) override;
  const ControlSpec* Design(const std::string& name) const override;
  std::string ReadText(const ControlSpec& control) const override;
  void WriteText(const ControlSpec& control, const std::string& text) override;
  bool ReadChecked(const ControlSpec& box) const override;
  void WriteChecked(const ControlSpec& box, bool checked) override;
  int ReadComboIndex(const ControlSpec& combo) const override;
  void WriteComboIndex(const ControlSpec& combo, int index) override;
  const ListContent& ListRowsOf(const ControlSpec& list) const override;
  void ClearRows(const ControlSpec& list) override;
  void AddRow(const ControlSpec& list, ListRow row) override;
  void ReplaceRows(const ControlSpec& list, ListContent rows) override;
  int ReadSelectedRow(const ControlSpec& list) const override;
  void WriteSelectedRow(const ControlSpec& list, int row) override;
  void SwitchPage(int index) override;
  void ChooseItem(const ControlSpec& combo, int index) override;
  void ClickButton(const ControlSpec& button) override;
  bool ChooseMenuItem(const MenuSpec& menu, const std::string& item) override;
  void CloseByOperator() override;
  bool DoShowMessage(const std::string& title, const std::string& text, MessageButtons buttons) override;
  std::optional<std::string> DoAskInput(const std::string& title, const std::string& prompt,
                                          const std::string& initial) override;
  void DoWriteClipboard(const std::string& text) override;
  bool WakeForTasks() override { return true; }  // RunPosted runs them

 private:
  struct State {
    const ControlSpec* design = nullptr;
    std::string text;
    bool checked = false;
    int index = -1;  // combo item, or list selection
    ListContent rows;
  };
  // The state of a control the base class has found.
  State& At(const ControlSpec& control) { return controls_.at(control.name); }
  const State& At(const ControlSpec& control) const { return controls_.at(control.name); }

  std::map<std::string, State> controls_;
  int page_ = 0;
  bool open_ = false;
  bool shown_ = false;
  int broughtToFront_ = 0;
  std::deque<UiAnswer> answers_;
  std::vector<UiReport> shown_ui_;
  std::string clipboard_;
};

}  // namespace quorvel
