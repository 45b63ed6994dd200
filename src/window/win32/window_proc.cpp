#include "window/win32/native_controls_impl.h"

#include "window/win32/bar_chart.h"

#include <algorithm>

namespace quorvel {

using namespace win32;

// --- window procedures ------------------------------------------------------

LRESULT CALLBACK Win32Controls::Impl::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* impl = reinterpret_cast<Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (impl) {
      switch (message) {
        case WM_NOTIFY: {
          const auto* header = reinterpret_cast<const NMHDR*>(lParam);
          if (header->hwndFrom == impl->tab && header->code == TCN_SELCHANGE) {
            impl->SelectPage(static_cast<int>(SendMessageW(impl->tab, TCM_GETCURSEL, 0, 0)));
            return 0;
          }
          break;
        }
        case WM_CLOSE:
          impl->OnOperatorClose();
          return 0;
        case 0x02E0:  // WM_DPICHANGED: moved to a screen of another DPI
          impl->OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
          return 0;
        case kRunPostedMessage:
          impl->RunPosted();
          return 0;
        case kMenuCommandMessage:
          impl->OnMenuCommand(static_cast<UINT>(wParam));
          return 0;
        case WM_NCDESTROY:
          SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
          impl->Forget();
          break;
        default:
          break;
      }
    }
  } catch (...) {
    // Nothing may throw into the system; the operator's action is dropped.
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The controls are children of the tab control, so their notifications
// arrive here; the tab control's own procedure sees everything else.
LRESULT CALLBACK Win32Controls::Impl::TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto original = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kTabProcProperty));
  if (!original) return DefWindowProcW(hwnd, message, wParam, lParam);
  try {
    auto* impl = static_cast<Impl*>(GetPropW(hwnd, kImplProperty));
    if (impl) {
      switch (message) {
        case WM_COMMAND:
          if (lParam && impl->ById(LOWORD(wParam))) {
            impl->OnCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
          }
          break;
        case WM_NOTIFY: {
          auto* header = reinterpret_cast<NMHDR*>(lParam);
          const Control* control = impl->ById(static_cast<int>(header->idFrom));
          if (control && control->window == header->hwndFrom) return impl->OnListNotify(*control, header);
          break;
        }
        case WM_DRAWITEM: {
          const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
          const Control* control = impl->ById(static_cast<int>(item->CtlID));
          if (control && control->window == item->hwndItem && control->design->kind == ControlKind::BarChart) {
            DrawBarChart(item->hDC, item->rcItem, WindowText(control->window), impl->font.Get(), impl->dpi);
            return TRUE;
          }
          break;
        }
        case WM_CTLCOLORSTATIC: {
          const Control* control = impl->ById(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
          if (control && (control->design->kind == ControlKind::Label || control->design->kind == ControlKind::CheckBox) &&
              impl->PaintBehind(control->window, reinterpret_cast<HDC>(wParam))) {
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
          }
          break;
        }
        default:
          break;
      }
    }
    if (message == WM_NCDESTROY) {
      RemovePropW(hwnd, kImplProperty);
      RemovePropW(hwnd, kTabProcProperty);
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    }
  } catch (...) {
    return 0;
  }
  return CallWindowProcW(original, hwnd, message, wParam, lParam);
}

// Labels and check boxes show the tab control's own background through them:
// the tab paints itself into the control's DC before the control draws text.
bool Win32Controls::Impl::PaintBehind(HWND control, HDC dc) {
  if (!drawParentBackground) return false;
  return SUCCEEDED(drawParentBackground(control, dc, nullptr));
}

// --- events ---------------------------------------------------------------------------

// The page's controls are shown before the page switch runs, so it sees them.
void Win32Controls::Impl::SelectPage(int index) {
  if (index < 0 || index == page) return;
  page = index;
  for (const auto& entry : controls) {
    const Control& control = entry.second;
    ShowWindow(control.window, control.design->page == index ? SW_SHOWNA : SW_HIDE);
  }
  HWND focus = GetFocus();
  if (focus && IsChild(window, focus) && !IsWindowVisible(focus)) SetFocus(tab);
  // Group boxes draw no background: the whole page is drawn afresh, or the
  // controls of the page left behind would still show inside them.
  RedrawWindow(tab, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  FireEvent({ControlEventKind::PageChanged, layout->tabName, index, ""});
}

void Win32Controls::Impl::OnCommand(int id, int code) {
  const Control* control = ById(id);
  if (!control) return;
  const ControlSpec& design = *control->design;
  if (design.kind == ControlKind::Button && code == BN_CLICKED) {
    clickArrived = true;
    FireEvent({ControlEventKind::Click, design.name, -1, ""});
  } else if (design.kind == ControlKind::ComboBox && code == CBN_SELCHANGE) {
    int index = static_cast<int>(SendMessageW(control->window, CB_GETCURSEL, 0, 0));
    FireEvent({ControlEventKind::ComboChosen, design.name, index, ""});
  }
}

LRESULT Win32Controls::Impl::OnListNotify(const Control& list, NMHDR* header) {
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
      if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return 0;
      std::wstring text;
      // A row that cannot be read now is drawn empty, and asked for again
      // when it is drawn next.
      const ListRow* row = item.iItem >= 0 ? list.rows.RowAt(static_cast<size_t>(item.iItem)) : nullptr;
      if (row && item.iSubItem >= 0 && static_cast<size_t>(item.iSubItem) < row->size())
        text = GbkToWide((*row)[static_cast<size_t>(item.iSubItem)]);
      size_t length = std::min(text.size(), static_cast<size_t>(item.cchTextMax) - 1);
      text.copy(item.pszText, length);
      item.pszText[length] = L'\0';
      return 0;
    }
    case LVN_ODFINDITEMW:
      return -1;  // no typing to find a row
    case NM_RCLICK:
      OnRightClick(list.design->name);
      return 0;
    default:
      return 0;
  }
}

// The list has already selected what the click hit; the menu opens just
// right of and below the pointer. The chosen item is handled once the list
// has finished with the click, since the handler may refill the list.
void Win32Controls::Impl::OnRightClick(const std::string& list) {
  for (const PopupMenu& popup : menus) {
    if (popup.design->list != list) continue;
    POINT cursor{};
    GetCursorPos(&cursor);
    UINT command = static_cast<UINT>(TrackPopupMenu(popup.menu.Get(),
                                                    TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                                                    cursor.x + Scale(3), cursor.y + Scale(3), 0, window, nullptr));
    if (command) PostMessageW(window, kMenuCommandMessage, command, 0);
    return;
  }
}

void Win32Controls::Impl::OnMenuCommand(UINT command) {
  auto it = commands.find(command);
  if (it == commands.end()) return;
  MenuCommand chosen = it->second;  // the handler may close the window, which forgets the commands
  FireEvent({ControlEventKind::MenuItem, chosen.list, -1, chosen.item});
}

}  // namespace quorvel
