#pragma once
// The control layer on real Win32 controls: a top-level window holding a
// comctl32 tab control, and every control of the layout on its page, with
// visual styles and the system's message font. Texts cross to the W
// functions through code page 936, so the window shows Chinese whatever
// the system's code page. The window belongs to the thread that calls
// Create; the operator's actions (Operate*) are carried out with the same
// window messages a mouse would cause.
#include <memory>

#include "window/controls/controls.h"

namespace quorvel {

class Win32Controls : public Controls {
 public:
  Win32Controls();
  ~Win32Controls() override;
  Win32Controls(const Win32Controls&) = delete;
  Win32Controls& operator=(const Win32Controls&) = delete;

  void Show() override;
  void BringToFront() override;
  void Destroy() override;
  bool IsOpen() const override;
  int CurrentPage() const override;

  // The handles (HWND) of the top-level window and of a control, null while
  // closed or unknown: for screenshots and tests.
  void* NativeWindow() const;
  void* NativeControl(const std::string& control) const;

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
  bool WakeForTasks() override;
  void AfterPostedTasks() override;

 private:
  struct Impl;  // the Win32 side, kept out of this header
  std::unique_ptr<Impl> impl_;
};

// The library is being unloaded (FreeLibrary) while windows of its own are
// still open on the calling thread, as when a host unloads it without
// EventStop: their window procedures must not outlive the code. They are
// destroyed, and their class unregistered, so a later load of the library
// registers its own. Windows of other threads cannot be destroyed from here.
void DestroyThisThreadsWindowsAtUnload();

}  // namespace quorvel
