#include "window/win32/native_controls_impl.h"

#include <iterator>

namespace quorvel {
namespace win32 {

std::wstring WindowText(HWND window) {
  int length = GetWindowTextLengthW(window);
  if (length <= 0) return std::wstring();
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

SIZE CaptionSize(HWND window, HFONT font, const std::wstring& text) {
  WindowDc dc(window);
  SIZE size{0, 0};
  if (!dc.Get()) return size;
  HGDIOBJ old = SelectObject(dc.Get(), font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  RECT box{0, 0, 0, 0};
  DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc.Get(), old);
  size.cx = box.right + 2;
  size.cy = box.bottom;
  return size;
}

}  // namespace win32

namespace {

using namespace win32;

// A list holds its rows itself (or where to read them) and the list view asks
// for the texts it shows (LVS_OWNERDATA): 100,000 rows are taken in at once
// instead of one window message per cell.
class RedrawSuspended {
 public:
  explicit RedrawSuspended(HWND window) : window_(window) { SendMessageW(window_, WM_SETREDRAW, FALSE, 0); }
  ~RedrawSuspended() {
    SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(window_, nullptr, TRUE);
  }
  RedrawSuspended(const RedrawSuspended&) = delete;
  RedrawSuspended& operator=(const RedrawSuspended&) = delete;

 private:
  HWND window_;
};

// The command of the menu item with this text, at any depth; 0 when none.
UINT FindMenuCommand(HMENU menu, const std::wstring& text) {
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    wchar_t label[256] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = label;
    info.cch = static_cast<UINT>(std::size(label));
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    if (info.hSubMenu) {
      if (UINT command = FindMenuCommand(info.hSubMenu, text)) return command;
    } else if (text == label) {
      return info.wID;
    }
  }
  return 0;
}

}  // namespace

// --- lookups ----------------------------------------------------------------------

const Win32Controls::Impl::Control* Win32Controls::Impl::ById(int id) const {
  auto it = names.find(id);
  if (it == names.end()) return nullptr;
  auto control = controls.find(it->second);
  return control == controls.end() ? nullptr : &control->second;
}

// --- Win32Controls ------------------------------------------------------------------------

Win32Controls::Win32Controls() : impl_(std::make_unique<Impl>(*this)) {}

Win32Controls::~Win32Controls() {
  try {
    impl_->Destroy();
  } catch (...) {
  }
}

bool Win32Controls::Build(const WindowLayout& layout) {
  if (impl_->window) impl_->Destroy();
  impl_->Create(layout);
  // A control that could not be made leaves the rest of the window usable.
  return impl_->window && impl_->tab;
}

void Win32Controls::Show() {
  if (!impl_->window) return;
  ShowWindow(impl_->window, SW_SHOWNORMAL);
  UpdateWindow(impl_->window);
}

void Win32Controls::BringToFront() {
  HWND window = impl_->window;
  if (!window) return;
  ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(window);
  BringWindowToTop(window);
}

void Win32Controls::Destroy() { impl_->Destroy(); }

bool Win32Controls::IsOpen() const { return impl_->window != nullptr; }

int Win32Controls::CurrentPage() const { return impl_->page; }

void* Win32Controls::NativeWindow() const { return impl_->window; }

void* Win32Controls::NativeControl(const std::string& control) const {
  auto it = impl_->controls.find(control);
  return it == impl_->controls.end() ? nullptr : it->second.window;
}

const ControlSpec* Win32Controls::Design(const std::string& name) const {
  auto it = impl_->controls.find(name);
  return it == impl_->controls.end() ? nullptr : it->second.design;
}

// --- control state ------------------------------------------------------------------------

std::string Win32Controls::ReadText(const ControlSpec& control) const {
  return WideToGbk(WindowText(impl_->At(control).window));
}

void Win32Controls::WriteText(const ControlSpec& control, const std::string& text) {
  const Impl::Control& c = impl_->At(control);
  std::wstring wide = GbkToWide(text);
  SetWindowTextW(c.window, wide.c_str());
  // A chart is drawn from its text: the new text is drawn at once.
  if (control.kind == ControlKind::BarChart) InvalidateRect(c.window, nullptr, TRUE);
  if (c.autoSize) {
    SIZE size = CaptionSize(c.window, impl_->font.Get(), wide);
    SetWindowPos(c.window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

bool Win32Controls::ReadChecked(const ControlSpec& box) const {
  return SendMessageW(impl_->At(box).window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Controls::WriteChecked(const ControlSpec& box, bool checked) {
  SendMessageW(impl_->At(box).window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int Win32Controls::ReadComboIndex(const ControlSpec& combo) const {
  LRESULT index = SendMessageW(impl_->At(combo).window, CB_GETCURSEL, 0, 0);
  return index == CB_ERR ? -1 : static_cast<int>(index);
}

void Win32Controls::WriteComboIndex(const ControlSpec& combo, int index) {
  SendMessageW(impl_->At(combo).window, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// --- lists ------------------------------------------------------------------------------------

const ListContent& Win32Controls::ListRowsOf(const ControlSpec& list) const { return impl_->At(list).rows; }

void Win32Controls::ClearRows(const ControlSpec& list) {
  Impl::Control& c = impl_->At(list);
  SendMessageW(c.window, LVM_DELETEALLITEMS, 0, 0);  // the selection goes too
  c.rows = ListContent();
}

void Win32Controls::AddRow(const ControlSpec& list, ListRow row) {
  Impl::Control& c = impl_->At(list);
  c.rows.Append(std::move(row));
  SendMessageW(c.window, LVM_SETITEMCOUNT, c.rows.size(), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

void Win32Controls::ReplaceRows(const ControlSpec& list, ListContent rows) {
  Impl::Control& c = impl_->At(list);
  RedrawSuspended quiet(c.window);
  SendMessageW(c.window, LVM_DELETEALLITEMS, 0, 0);
  c.rows = std::move(rows);
  SendMessageW(c.window, LVM_SETITEMCOUNT, c.rows.size(), 0);
}

int Win32Controls::ReadSelectedRow(const ControlSpec& list) const {
  return static_cast<int>(
      SendMessageW(impl_->At(list).window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void Win32Controls::WriteSelectedRow(const ControlSpec& list, int row) {
  HWND window = impl_->At(list).window;
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  if (row >= 0) {
    // The lists hold one selected row (LVS_SINGLESEL) and one focused row:
    // the row given both takes them from the row that had them. Clearing
    // every row first (item -1) made wine's list view visit each row, which
    // took most of a second in a list of a million.
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(window, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    SendMessageW(window, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    return;
  }
  state.state = 0;
  for (UINT held : {LVNI_SELECTED, LVNI_FOCUSED}) {
    const LRESULT at = SendMessageW(window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), held);
    if (at >= 0) SendMessageW(window, LVM_SETITEMSTATE, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&state));
  }
}

// --- the window's thread ---------------------------------------------------------------------

bool Win32Controls::WakeForTasks() { return PostMessageW(impl_->window, kRunPostedMessage, 0, 0) != FALSE; }

// Let the window show what the tasks changed.
void Win32Controls::AfterPostedTasks() {
  MSG message;
  while (impl_->window && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT)) DispatchMessageW(&message);
}

// --- the operator's actions ------------------------------------------------------------------

void Win32Controls::SwitchPage(int index) {
  SendMessageW(impl_->tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  impl_->SelectPage(index);
}

void Win32Controls::ChooseItem(const ControlSpec& combo, int index) {
  const Impl::Control& c = impl_->At(combo);
  SendMessageW(c.window, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // CB_SETCURSEL notifies nobody; a choice from the list would.
  SendMessageW(impl_->tab, WM_COMMAND, MAKEWPARAM(c.id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(c.window));
}

void Win32Controls::ClickButton(const ControlSpec& button) {
  const Impl::Control& c = impl_->At(button);
  HWND window = c.window;
  int id = c.id;
  impl_->clickArrived = false;
  SendMessageW(window, BM_CLICK, 0, 0);
  // A button of an inactive window may ignore BM_CLICK; its click is still
  // delivered the way the button itself would.
  if (!impl_->clickArrived && impl_->tab)
    SendMessageW(impl_->tab, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(window));
}

// The item is looked up in the real popup menu and handled as if chosen
// there; the menu itself is not shown (it would wait for a mouse).
bool Win32Controls::ChooseMenuItem(const MenuSpec& menu, const std::string& item) {
  for (const Impl::PopupMenu& popup : impl_->menus) {
    if (popup.design != &menu) continue;
    UINT command = FindMenuCommand(popup.menu.Get(), GbkToWide(item));
    if (!command) return false;
    impl_->OnMenuCommand(command);
    return true;
  }
  return false;
}

void Win32Controls::CloseByOperator() { SendMessageW(impl_->window, WM_CLOSE, 0, 0); }

// --- dialogs ----------------------------------------------------------------------------------------

bool Win32Controls::DoShowMessage(const std::string& title, const std::string& text, MessageButtons buttons) {
  ActivationScope activation(impl_->styles.Get());
  PerMonitorDpiScope dpiAware;  // drawn at the screen's DPI, like the window
  return ShowNotice(impl_->window, title, text, buttons == MessageButtons::OkCancel);
}

std::optional<std::string> Win32Controls::DoAskInput(const std::string& title, const std::string& prompt,
                                                     const std::string& initial) {
  ActivationScope activation(impl_->styles.Get());
  PerMonitorDpiScope dpiAware;
  return ShowTextInput(impl_->window, title, prompt, initial);
}

void Win32Controls::DoWriteClipboard(const std::string& text) { WriteClipboardText(impl_->window, text); }

}  // namespace quorvel
