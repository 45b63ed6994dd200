#include "window/win32/native_controls_impl.h"
#include <cwchar>
#include <vector>

namespace quorvel {
namespace {

using namespace win32;

constexpr int kTabId = 900;
constexpr int kFirstControlId = 1000;
// A drop-down list's window includes its list: its height when dropped.
constexpr int kComboListHeight = 160;

// The window class and the styles that make a control of each kind.
struct ControlClass {
  const wchar_t* name;
  DWORD style;
  DWORD exStyle;
};

ControlClass ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::GroupBox:
      return {L"BUTTON", BS_GROUPBOX, 0};
    case ControlKind::Label:
      return {L"STATIC", SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::Edit:
      return {L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::MultiLineEdit:
      return {L"EDIT", WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::CheckBox:
      return {L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0};
    case ControlKind::ComboBox:
      return {WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0};
    case ControlKind::Button:
      return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0};
    case ControlKind::List:
      return {WC_LISTVIEWW, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | LVS_OWNERDATA | WS_TABSTOP,
              WS_EX_CLIENTEDGE};
    case ControlKind::BarChart:
      return {L"STATIC", SS_OWNERDRAW, WS_EX_CLIENTEDGE};  // drawn on WM_DRAWITEM from its text
  }
  return {L"STATIC", 0, 0};
}

}  // namespace

// --- creation -----------------------------------------------------------------

bool Win32Controls::Impl::Create(const WindowLayout& windowLayout) {
  layout = &windowLayout;
  thread = GetCurrentThreadId();
  page = 0;
  styles = CreateVisualStylesContext();
  ActivationScope activation(styles.Get());
  PerMonitorDpiScope dpiAware;
  dpi = WindowDpi(nullptr);

  INITCOMMONCONTROLSEX common{};
  common.dwSize = sizeof common;
  common.dwICC = ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&common);
  font = CreateMessageFont(dpi);
  uxtheme.Reset(LoadLibraryW(L"uxtheme.dll"));
  drawParentBackground = uxtheme ? reinterpret_cast<DrawThemeParentBackgroundFn>(reinterpret_cast<void*>(
                                       GetProcAddress(uxtheme.Get(), "DrawThemeParentBackground")))
                                 : nullptr;

  HINSTANCE instance = ThisModule();
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kWindowClass;
  // A class an earlier load of this library left registered (its window was
  // closed from another thread) names that load's window procedure: it goes,
  // so this load's own is registered. It stays while a window of it exists.
  UnregisterClassW(kWindowClass, instance);
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  // Fixed size, no owner: the host's own windows stay usable beside it.
  HWND created = CreateWindowExW(0, kWindowClass, GbkToWide(layout->title).c_str(),
                                 WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                                 Scale(layout->x), Scale(layout->y), Scale(layout->width), Scale(layout->height),
                                 nullptr, nullptr, instance, this);
  if (!created) return false;
  window = created;
  if (int own = WindowDpi(window); own != dpi) {
    // Placed on a screen of another DPI than the main one.
    dpi = own;
    font = CreateMessageFont(dpi);
    SetWindowPos(window, nullptr, 0, 0, Scale(layout->width), Scale(layout->height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Not WS_CLIPCHILDREN: the tab paints its background under the labels.
  tab = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, Scale(layout->tabX),
                        Scale(layout->tabY), Scale(layout->tabWidth), Scale(layout->tabHeight), window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTabId)), instance, nullptr);
  if (!tab) return false;
  SendMessageW(tab, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
  for (size_t i = 0; i < layout->pageCaptions.size(); ++i) {
    std::wstring caption = GbkToWide(layout->pageCaptions[i]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageW(tab, TCM_SETCURSEL, 0, 0);
  LONG_PTR tabProc = GetWindowLongPtrW(tab, GWLP_WNDPROC);
  SetPropW(tab, kTabProcProperty, reinterpret_cast<HANDLE>(tabProc));
  SetPropW(tab, kImplProperty, this);
  SetWindowLongPtrW(tab, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TabProc));

  bool complete = true;
  int id = kFirstControlId;
  for (const ControlSpec& design : layout->controls) complete = CreateControl(design, id++) && complete;
  // A child made earlier lies above those made later; a group box must lie
  // below what it frames, or it clips them away.
  for (const auto& entry : controls) {
    if (entry.second.design->kind == ControlKind::GroupBox)
      SetWindowPos(entry.second.window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  BuildMenus();
  owner.OpenTaskQueue();
  return complete;
}

RECT Win32Controls::Impl::PlaceOf(const ControlSpec& design, const std::wstring& caption) const {
  // Places inside a group box count from its corner; the group box is a
  // sibling below its contents, as in a dialog.
  LayoutBox box = PageBox(*layout, design);
  int width = Scale(design.width), height = Scale(design.height);
  if (design.kind == ControlKind::Label && design.width == 0 && design.height == 0) {
    // As large as its caption in the window's font.
    SIZE size = CaptionSize(window, font.Get(), caption);
    width = size.cx;
    height = size.cy;
  } else if (design.kind == ControlKind::ComboBox) {
    height += Scale(kComboListHeight);
  }
  return RECT{Scale(box.x), Scale(box.y), Scale(box.x) + width, Scale(box.y) + height};
}

bool Win32Controls::Impl::CreateControl(const ControlSpec& design, int id) {
  std::wstring caption = GbkToWide(design.caption);
  RECT place = PlaceOf(design, caption);
  int x = place.left, y = place.top, width = place.right - place.left, height = place.bottom - place.top;
  ControlClass made = ClassOf(design.kind);
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (design.page == page ? WS_VISIBLE : 0) | made.style;
  bool autoSize = design.kind == ControlKind::Label && design.width == 0 && design.height == 0;
  HWND control = CreateWindowExW(made.exStyle, made.name, caption.c_str(), style, x, y, width, height, tab,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(), nullptr);
  if (!control) return false;
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
  switch (design.kind) {
    case ControlKind::Edit:
    case ControlKind::MultiLineEdit:
      SendMessageW(control, EM_SETLIMITTEXT, 0, 0);  // reply texts may be long
      break;
    case ControlKind::ComboBox:
      for (const std::string& item : design.items)
        SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GbkToWide(item).c_str()));
      SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(design.selected), 0);
      break;
    case ControlKind::List: {
      DWORD extended = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP;
      SendMessageW(control, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
      for (size_t i = 0; i < design.columns.size(); ++i) {
        std::wstring header = GbkToWide(design.columns[i].header);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = Scale(design.columns[i].width);
        column.pszText = header.data();
        column.iSubItem = static_cast<int>(i);
        SendMessageW(control, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
      }
      break;
    }
    default:
      break;
  }
  controls[design.name] = Control{&design, control, id, autoSize, {}};
  names[id] = design.name;
  return true;
}

// Every place and the font again for the new DPI, then the frame the system
// suggests.
void Win32Controls::Impl::OnDpiChanged(int newDpi, const RECT& suggested) {
  if (newDpi <= 0 || newDpi == dpi) return;
  dpi = newDpi;
  UniqueFont old = std::move(font);
  font = CreateMessageFont(dpi);
  SetWindowPos(tab, nullptr, Scale(layout->tabX), Scale(layout->tabY), Scale(layout->tabWidth),
               Scale(layout->tabHeight), SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(tab, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
  for (const auto& entry : controls) {
    const Control& c = entry.second;
    SendMessageW(c.window, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
    RECT place = PlaceOf(*c.design, WindowText(c.window));
    SetWindowPos(c.window, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    for (size_t i = 0; i < c.design->columns.size(); ++i)
      SendMessageW(c.window, LVM_SETCOLUMNWIDTH, i, Scale(c.design->columns[i].width));
  }
  SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window, nullptr, TRUE);
}

void Win32Controls::Impl::BuildMenus() {
  UINT next = 1;  // TrackPopupMenu answers 0 for "nothing chosen"
  for (const MenuSpec& design : layout->menus) {
    UniqueMenu popup(CreatePopupMenu());
    if (!popup) continue;
    AddMenuItems(popup.Get(), design.items, design.list, next);
    menus.push_back(PopupMenu{&design, std::move(popup)});
  }
}

void Win32Controls::Impl::AddMenuItems(HMENU menu, const std::vector<MenuItemSpec>& items, const std::string& list,
                                        UINT& next) {
  for (const MenuItemSpec& item : items) {
    std::wstring text = GbkToWide(item.text);
    if (item.items.empty()) {
      UINT command = next++;
      if (AppendMenuW(menu, MF_STRING, command, text.c_str())) commands[command] = MenuCommand{list, item.text};
      continue;
    }
    UniqueMenu submenu(CreatePopupMenu());
    if (!submenu) continue;
    AddMenuItems(submenu.Get(), item.items, list, next);
    if (AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu.Get()), text.c_str()))
      submenu.Release();  // destroyed with its parent menu
  }
}

// --- closing --------------------------------------------------------------------

void Win32Controls::Impl::Destroy() {
  owner.CloseTaskQueue();
  HWND closing = window;
  if (closing && GetCurrentThreadId() == thread) {
    DestroyWindow(closing);  // Forget() runs on its WM_NCDESTROY
    UnregisterClassW(kWindowClass, ThisModule());
  } else if (closing) {
    // Only the window's own thread can destroy it: cut it loose from this
    // object and let that thread close it. Its font stays alive with it.
    SetWindowLongPtrW(closing, GWLP_USERDATA, 0);
    if (tab) RemovePropW(tab, kImplProperty);
    PostMessageW(closing, WM_CLOSE, 0, 0);
    font.Release();
    Forget();
  }
  menus.clear();
  commands.clear();
  font.Reset();
  drawParentBackground = nullptr;
  uxtheme.Reset();
  styles.Reset();
}

namespace {

BOOL CALLBACK CollectOurWindow(HWND hwnd, LPARAM found) {
  wchar_t name[64] = {};
  if (GetClassNameW(hwnd, name, 64) && wcscmp(name, kWindowClass) == 0 &&
      reinterpret_cast<HMODULE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE)) == ThisModule())
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(hwnd);
  return TRUE;
}

}  // namespace

void DestroyThisThreadsWindowsAtUnload() {
  std::vector<HWND> ours;
  EnumThreadWindows(GetCurrentThreadId(), &CollectOurWindow, reinterpret_cast<LPARAM>(&ours));
  for (HWND hwnd : ours) DestroyWindow(hwnd);  // their objects forget them on WM_NCDESTROY
  UnregisterClassW(kWindowClass, ThisModule());
}

// The window is gone (or no longer ours): forget its handles.
void Win32Controls::Impl::Forget() {
  owner.CloseTaskQueue();
  window = nullptr;
  tab = nullptr;
  controls.clear();
  names.clear();
}

void Win32Controls::Impl::OnOperatorClose() {
  Destroy();
  FireEvent({ControlEventKind::Closed, "", -1, ""});
}

}  // namespace quorvel
