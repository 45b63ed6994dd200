/*
 * Carries out the control interface on live Win32 windows: it reads and sets control state, holds
 * the rows of lists, queues tasks for the window's thread, replays the operator's actions and
 * opens dialogs. Controls are looked up by name and, where it matters, by kind; when the lookup
 * fails, setters do nothing and getters return an empty default. A list view knows only how many
 * rows there are, so the stored rows and the count sent to it must change together. The Operate
 * methods return an empty string on success and otherwise a text saying what was wrong, and they
 * end in the same handlers that real input reaches.
 */
#include "window/win32_controls_impl_win.h"

#include <algorithm>
#include <iterator>

namespace quorvel {
namespace win32 {

std::wstring WindowText(HWND window) {
  int length = GetWindowTextLengthW(window);
  if (length <= 0) return std::wstring();
  // The extra character is for the terminator: a 5-character caption needs room for 6. The text is
  // then cut to the count really copied, since the reported length may be larger than the text.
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
  // DT_CALCRECT only measures and draws nothing; DT_NOPREFIX counts an ampersand as an ordinary
  // character.
  DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc.Get(), old);
  size.cx = box.right + 2;
  size.cy = box.bottom;
  return size;
}

}  // namespace win32

namespace {

using namespace win32;

// A list holds its rows itself and the list view asks for the texts it
// shows (LVS_OWNERDATA): 100,000 rows are taken in at once instead of one
// window message per cell.
class RedrawSuspended {
 public:
  // Painting stays off for the life of the object. The destructor turns it on again and
  // invalidates the whole window, because changes made in between were not drawn.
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
  // An invalid menu gives -1, so the loop does not run and the result is 0.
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
      // Submenus are searched depth first, and the caption of a submenu is not itself compared. A
      // 0 from below means not found there, so the search goes on with the next item.
      if (UINT command = FindMenuCommand(info.hSubMenu, text)) return command;
    } else if (text == label) {
      return info.wID;
    }
  }
  return 0;
}

}  // namespace

// --- lookups ----------------------------------------------------------------------

const Win32Controls::Impl::Control* Win32Controls::Impl::Find(const std::string& name,
                                                              std::initializer_list<ControlKind> kinds) const {
  auto it = controls.find(name);
  if (it == controls.end()) return nullptr;
  // An empty list of kinds accepts a control of any kind.
  if (kinds.size() && std::find(kinds.begin(), kinds.end(), it->second.design->kind) == kinds.end()) return nullptr;
  return &it->second;
}

// Words the error after a failed Find: a known name must have been of the wrong kind. If "total"
// is a label, asking for a button gives "total is not a button"; if there is no such control, the
// text is "no control total".
std::string Win32Controls::Impl::Missing(const std::string& what, const std::string& name) const {
  return controls.count(name) ? name + " is not " + what : "no control " + name;
}

// Goes from id to name to control and gives null when either step fails. TabProc relies on that
// null to pass messages from unknown ids on to the tab control's own procedure.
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
    // Runs while Impl still exists, because the window procedures reach it through a stored
    // pointer. An exception leaving a destructor would end the program, so it stops here.
    impl_->Destroy();
  } catch (...) {
  }
}

bool Win32Controls::Create(const WindowLayout& layout) {
  // Create may be called while a window is open; the old one is taken down before the new one is
  // made.
  if (impl_->window) impl_->Destroy();
  impl_->Create(layout);
  // A control that could not be made leaves the rest of the window usable.
  return impl_->window && impl_->tab;
}

void Win32Controls::Show() {
  if (!impl_->window) return;
  ShowWindow(impl_->window, SW_SHOWNORMAL);
  // Paints at once instead of waiting until the message queue is empty.
  UpdateWindow(impl_->window);
}

void Win32Controls::BringToFront() {
  HWND window = impl_->window;
  if (!window) return;
  // SW_SHOW would leave a minimized window minimized, so that case needs SW_RESTORE.
  ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(window);
  BringWindowToTop(window);
}

void Win32Controls::Destroy() { impl_->Destroy(); }

bool Win32Controls::IsOpen() const { return impl_->window != nullptr; }

void* Win32Controls::NativeWindow() const { return impl_->window; }

void* Win32Controls::NativeControl(const std::string& control) const {
  const Impl::Control* c = impl_->Find(control, {});
  return c ? c->window : nullptr;
}

bool Win32Controls::Has(const std::string& control) const { return impl_->controls.count(control) != 0; }

std::string Win32Controls::Text(const std::string& control) const {
  const Impl::Control* c = impl_->Find(control, {});
  return c ? WideToGbk(WindowText(c->window)) : std::string();
}

void Win32Controls::SetText(const std::string& control, const std::string& text) {
  const Impl::Control* c = impl_->Find(control, {});
  if (!c) return;
  std::wstring wide = GbkToWide(text);
  SetWindowTextW(c->window, wide.c_str());
  if (c->autoSize) {
    // The label is measured again with the new caption, or a longer text would be cut off.
    // SWP_NOMOVE makes the zero coordinates ignored, so it keeps its top left corner.
    SIZE size = CaptionSize(c->window, impl_->font.Get(), wide);
    SetWindowPos(c->window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

bool Win32Controls::Checked(const std::string& control) const {
  const Impl::Control* c = impl_->Find(control, {ControlKind::CheckBox});
  return c && SendMessageW(c->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Controls::SetChecked(const std::string& control, bool checked) {
  if (const Impl::Control* c = impl_->Find(control, {ControlKind::CheckBox}))
    SendMessageW(c->window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int Win32Controls::ComboIndex(const std::string& control) const {
  const Impl::Control* c = impl_->Find(control, {ControlKind::ComboBox});
  if (!c) return -1;
  LRESULT index = SendMessageW(c->window, CB_GETCURSEL, 0, 0);
  return index == CB_ERR ? -1 : static_cast<int>(index);
}

void Win32Controls::SetComboIndex(const std::string& control, int index) {
  const Impl::Control* c = impl_->Find(control, {ControlKind::ComboBox});
  // An index of -1 clears the choice: with 3 items, -1 to 2 are accepted and 3 is ignored. Setting
  // it from code fires no ComboChosen event.
  if (c && index >= -1 && index < static_cast<int>(SendMessageW(c->window, CB_GETCOUNT, 0, 0)))
    SendMessageW(c->window, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int Win32Controls::CurrentPage() const { return impl_->page; }

void Win32Controls::ClearList(const std::string& list) {
  Impl::Control* c = impl_->Find(list, {ControlKind::List});
  if (!c) return;
  SendMessageW(c->window, LVM_DELETEALLITEMS, 0, 0);  // the selection goes too
  // The rows go only after the list view has dropped its items, so it is not left counting rows
  // that are gone.
  c->rows.clear();
}

// A row holds exactly one text per column, as the report view shows it.
void Win32Controls::AppendRow(const std::string& list, const ListRow& texts) {
  Impl::Control* c = impl_->Find(list, {ControlKind::List});
  if (!c) return;
  c->rows.push_back(texts);
  // Short rows are filled with empty texts and long ones cut: with 3 columns, a row of 2 texts
  // gains an empty third and a row of 5 loses its last two.
  c->rows.back().resize(c->design->columns.size());
  // Only the new count is sent; the list view asks for the texts through LVN_GETDISPINFOW when it
  // draws them. The flags keep the scroll position and avoid a full repaint for each added row.
  SendMessageW(c->window, LVM_SETITEMCOUNT, c->rows.size(), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

void Win32Controls::SetRows(const std::string& list, ListRows rows) {
  Impl::Control* c = impl_->Find(list, {ControlKind::List});
  if (!c) return;
  for (ListRow& row : rows) row.resize(c->design->columns.size());
  RedrawSuspended quiet(c->window);
  // Emptying the list view first drops the selection, which would otherwise stay on the same row
  // number and point at different data. With redraw suspended, the empty state is not painted.
  SendMessageW(c->window, LVM_DELETEALLITEMS, 0, 0);
  c->rows = std::move(rows);
  SendMessageW(c->window, LVM_SETITEMCOUNT, c->rows.size(), 0);
}

int Win32Controls::RowCount(const std::string& list) const {
  const Impl::Control* c = impl_->Find(list, {ControlKind::List});
  return c ? static_cast<int>(c->rows.size()) : 0;
}

ListRow Win32Controls::Row(const std::string& list, int row) const {
  const Impl::Control* c = impl_->Find(list, {ControlKind::List});
  // The negative test comes before the cast, which would turn -1 into a huge index.
  if (!c || row < 0 || static_cast<size_t>(row) >= c->rows.size()) return {};
  return c->rows[static_cast<size_t>(row)];
}

ListRows Win32Controls::Rows(const std::string& list) const {
  const Impl::Control* c = impl_->Find(list, {ControlKind::List});
  return c ? c->rows : ListRows();
}

int Win32Controls::SelectedRow(const std::string& list) const {
  const Impl::Control* c = impl_->Find(list, {ControlKind::List});
  if (!c) return -1;
  // Starting from -1 includes the first row in the search, so the topmost selected row is found;
  // the message itself answers -1 when nothing is selected.
  return static_cast<int>(SendMessageW(c->window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void Win32Controls::SetSelectedRow(const std::string& list, int row) {
  const Impl::Control* c = impl_->Find(list, {ControlKind::List});
  if (!c || row < -1 || row >= RowCount(list)) return;
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = 0;
  // Item -1 stands for all rows. Clearing them first leaves the requested row as the only one
  // selected, even where a list allows several.
  SendMessageW(c->window, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  // Row -1 ends here, with nothing selected.
  if (row < 0) return;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(c->window, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  // FALSE asks for the whole row to be visible, so a partly shown row is scrolled in as well.
  SendMessageW(c->window, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void Win32Controls::Post(std::function<void()> task) {
  // The lock guards the accepting flag, the queue and the signalled flag as one state, so a task
  // can be posted from another thread.
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // While tasks are not accepted, the new one is dropped and the caller is not told.
  if (!impl_->accepting) return;
  // The task is queued before the wake-up is posted, so it is there when the window's thread comes
  // to look. If posting fails, signalled stays false and the next Post tries again.
  impl_->posted.push_back(std::move(task));
  // One wake-up at a time: a busy worker must not fill the message queue.
  if (!impl_->signalled) impl_->signalled = PostMessageW(impl_->window, kRunPostedMessage, 0, 0) != FALSE;
}

bool Win32Controls::RunPosted() {
  bool ran = impl_->RunPosted();
  // Let the window show what the tasks changed.
  MSG message;
  // Only paint messages are taken from the queue; input and posted messages wait for the normal
  // message loop. The window is tested on every round because a task or a handler may have closed
  // it.
  while (impl_->window && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT))
    DispatchMessageW(&message);
  return ran;
}

// --- the operator's actions ------------------------------------------------------------------

std::string Win32Controls::OperateSelectPage(int index) {
  // This test comes before the layout is read for its page count.
  if (!impl_->window) return "the window is closed";
  if (index < 0 || index >= static_cast<int>(impl_->layout->pageCaptions.size()))
    return "no page " + std::to_string(index);
  // A click on the current tab changes nothing and fires nothing.
  if (index == impl_->page) return "";
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so SelectPage is called directly, as WindowProc does
  // after a real click. The tab is switched first, so a handler of PageChanged already finds the
  // right one selected.
  SendMessageW(impl_->tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  impl_->SelectPage(index);
  return "";
}

std::string Win32Controls::OperateSetText(const std::string& control, const std::string& text) {
  const Impl::Control* c = impl_->Find(control, {ControlKind::Edit, ControlKind::MultiLineEdit});
  if (!c) return impl_->Missing("an edit box", control);
  std::wstring wide = GbkToWide(text);
  // No control event follows, since OnCommand reacts only to button clicks and combo box choices.
  SendMessageW(c->window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  return "";
}

std::string Win32Controls::OperateCheck(const std::string& control, bool checked) {
  const Impl::Control* c = impl_->Find(control, {ControlKind::CheckBox});
  if (!c) return impl_->Missing("a check box", control);
  // Sets the wanted state instead of clicking, which would toggle it; asking for the state the box
  // already has changes nothing.
  SendMessageW(c->window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  return "";
}

std::string Win32Controls::OperateChoose(const std::string& control, int index) {
  const Impl::Control* c = impl_->Find(control, {ControlKind::ComboBox});
  if (!c) return impl_->Missing("a combo box", control);
  // Unlike SetComboIndex, -1 is refused here: an operator picks one of the items.
  if (index < 0 || index >= static_cast<int>(SendMessageW(c->window, CB_GETCOUNT, 0, 0)))
    return control + " has no item " + std::to_string(index);
  // The choice must be set before the notification is sent, because OnCommand reads the index back
  // from the combo box for its event.
  SendMessageW(c->window, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // CB_SETCURSEL notifies nobody; a choice from the list would.
  SendMessageW(impl_->tab, WM_COMMAND, MAKEWPARAM(c->id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(c->window));
  return "";
}

std::string Win32Controls::OperateSelectRow(const std::string& list, int row) {
  const Impl::Control* c = impl_->Find(list, {ControlKind::List});
  if (!c) return impl_->Missing("a list", list);
  // Row -1 is allowed and clears the selection; with 3 rows, -1 to 2 pass and 3 is an error.
  if (row < -1 || row >= RowCount(list)) return list + " has no row " + std::to_string(row);
  SetSelectedRow(list, row);
  return "";
}

std::string Win32Controls::OperateClick(const std::string& button) {
  const Impl::Control* c = impl_->Find(button, {ControlKind::Button});
  if (!c) return impl_->Missing("a button", button);
  // Window and id are copied before the click, since its handler may close the window and c might
  // then no longer be valid.
  HWND window = c->window;
  int id = c->id;
  // OnCommand sets this flag when the click reaches it. Clearing it first makes the test after
  // BM_CLICK speak of this click alone, so the button's event is not fired a second time.
  impl_->clickArrived = false;
  SendMessageW(window, BM_CLICK, 0, 0);
  // A button of an inactive window may ignore BM_CLICK; its click is still
  // delivered the way the button itself would.
  if (!impl_->clickArrived && impl_->tab)
    SendMessageW(impl_->tab, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(window));
  return "";
}

std::string Win32Controls::OperateMenu(const std::string& list, const std::string& item) {
  if (!impl_->Find(list, {ControlKind::List})) return impl_->Missing("a list", list);
  const MenuSpec* menu = impl_->layout ? impl_->layout->MenuOf(list) : nullptr;
  if (!menu) return list + " has no popup menu";
  if (!MenuHasAction(*menu, item)) return menu->name + " has no item " + item;
  // The item is looked up in the real popup menu and handled as if chosen
  // there; the menu itself is not shown (it would wait for a mouse).
  for (const Impl::PopupMenu& popup : impl_->menus) {
    // The popup is matched by the address of its design, not by name, so both must come from the
    // same layout.
    if (popup.design != menu) continue;
    UINT command = FindMenuCommand(popup.menu.Get(), GbkToWide(item));
    // A command of 0 means the real menu has no such text; the search ends and the error below is
    // returned.
    if (!command) break;
    // Handled at once, while OnRightClick posts the command so that the list can finish with the
    // mouse click first.
    impl_->OnMenuCommand(command);
    return "";
  }
  return menu->name + " has no item " + item;
}

std::string Win32Controls::OperateClose() {
  if (!impl_->window) return "the window is closed";
  // WindowProc hands WM_CLOSE to OnOperatorClose instead of the default handling. It is sent, not
  // posted, so that handler has run when this returns.
  SendMessageW(impl_->window, WM_CLOSE, 0, 0);
  return "";
}

// --- dialogs ----------------------------------------------------------------------------------------

bool Win32Controls::DoShowMessage(const std::string& title, const std::string& text, MessageButtons buttons) {
  // Without a styles context the scope does nothing and the dialog gets the classic controls.
  ActivationScope activation(impl_->styles.Get());
  PerMonitorDpiScope dpiAware;  // drawn at the screen's DPI, like the window
  return ShowNotice(impl_->window, title, text, buttons == MessageButtons::OkCancel);
}

std::optional<std::string> Win32Controls::DoAskInput(const std::string& title, const std::string& prompt,
                                                     const std::string& initial) {
  ActivationScope activation(impl_->styles.Get());
  // Must be in place before the dialog is created, because a window keeps the DPI awareness its
  // thread had at that moment. Both scopes last until the modal dialog has closed and then end in
  // reverse order.
  PerMonitorDpiScope dpiAware;
  return ShowTextInput(impl_->window, title, prompt, initial);
}

void Win32Controls::DoWriteClipboard(const std::string& text) { WriteClipboardText(impl_->window, text); }

}  // namespace quorvel
