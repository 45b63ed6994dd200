#pragma once
// The inside of the native backend, shared by its three files: creation of
// the window and its controls (create_controls.cpp), the window
// procedures and the events they fire (window_proc.cpp), and the
// control state and the operator's actions (native_controls.cpp).
#include "window/win32/native_controls.h"

// windows.h after the control layer: no member of Controls is named after one
// of its macros.
#include "window/win32/support.h"

#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

namespace quorvel {
namespace win32 {

constexpr wchar_t kWindowClass[] = L"QuorvelManagementWindow";
constexpr wchar_t kImplProperty[] = L"Quorvel.Controls";
constexpr wchar_t kTabProcProperty[] = L"Quorvel.TabProc";
constexpr UINT kRunPostedMessage = WM_APP + 0x51;
constexpr UINT kMenuCommandMessage = WM_APP + 0x52;

std::wstring WindowText(HWND window);
// The size of a one-line caption in the font (the default GUI font when null).
SIZE CaptionSize(HWND window, HFONT font, const std::wstring& text);

using DrawThemeParentBackgroundFn = HRESULT(WINAPI*)(HWND, HDC, const RECT*);

}  // namespace win32

struct Win32Controls::Impl {
  struct Control {
    const ControlSpec* design = nullptr;
    HWND window = nullptr;
    int id = 0;
    bool autoSize = false;  // a label as large as its caption
    ListContent rows;       // lists: one text per column in every row
  };
  struct PopupMenu {
    const MenuSpec* design = nullptr;
    win32::UniqueMenu menu;
  };
  struct MenuCommand {
    std::string list;
    std::string item;
  };

  explicit Impl(Win32Controls& backend) : owner(backend) {}

  Win32Controls& owner;
  const WindowLayout* layout = nullptr;
  HWND window = nullptr;
  HWND tab = nullptr;
  DWORD thread = 0;
  int page = 0;
  // The layout's places are 96-DPI pixels; the window is drawn at this DPI.
  int dpi = 96;
  int Scale(int pixels) const { return MulDiv(pixels, dpi, 96); }
  win32::UniqueActCtx styles;
  win32::UniqueFont font;
  win32::UniqueModule uxtheme;
  win32::DrawThemeParentBackgroundFn drawParentBackground = nullptr;
  std::map<std::string, Control> controls;
  std::map<int, std::string> names;  // by control id
  std::vector<PopupMenu> menus;
  std::map<UINT, MenuCommand> commands;
  bool clickArrived = false;

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  bool Create(const WindowLayout& windowLayout);
  bool CreateControl(const ControlSpec& design, int id);
  // The control's place in the tab control at the current DPI.
  RECT PlaceOf(const ControlSpec& design, const std::wstring& caption) const;
  void OnDpiChanged(int newDpi, const RECT& suggested);
  void BuildMenus();
  void AddMenuItems(HMENU menu, const std::vector<MenuItemSpec>& items, const std::string& list, UINT& next);
  void Destroy();
  void Forget();

  // The control of a design the window holds (found by Controls first).
  Control& At(const ControlSpec& design) { return controls.at(design.name); }
  const Control& At(const ControlSpec& design) const { return controls.at(design.name); }
  const Control* ById(int id) const;

  void SelectPage(int index);
  void OnCommand(int id, int code);
  LRESULT OnListNotify(const Control& list, NMHDR* header);
  void OnRightClick(const std::string& list);
  void OnMenuCommand(UINT command);
  void OnOperatorClose();
  bool PaintBehind(HWND control, HDC dc);
  bool RunPosted() { return owner.RunQueuedTasks(); }
  void FireEvent(const ControlEvent& event) { owner.Fire(event); }
};

}  // namespace quorvel
