#pragma once
// A window described as data: every control with its kind, page, place and
// caption, the list columns and the popup menus. Each page of the management
// window declares its part (window/pages), each side window its own layout;
// backends build their controls from the assembled table.
#include <string>
#include <vector>

namespace quorvel {

enum class ControlKind {
  GroupBox,
  Label,          // transparent background
  Edit,           // single line
  MultiLineEdit,  // CR LF line breaks, vertical scrolling
  CheckBox,
  ComboBox,       // drop-down list, not editable
  Button,
  List,           // report view with a header, whole-row selection
  BarChart,       // bars drawn from its text: one "label value" line a bar
};

struct ListColumnSpec {
  std::string header;
  int width = 0;
};

struct ControlSpec {
  std::string name;
  ControlKind kind = ControlKind::Label;
  int page = 0;        // the tab page it is shown on
  std::string parent;  // the group box it sits in, or "" for the page itself
  std::string caption; // caption or initial text
  // Relative to the tab control, or to the parent group box. A label with
  // no size takes the size of its caption.
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<ListColumnSpec> columns;  // lists
  // Lists: each row carries one hidden text after its columns, the key of
  // the record it shows (an order's rowid), so an action on the row acts on
  // that very record.
  bool keyed = false;
  std::vector<std::string> items;       // combo boxes
  int selected = -1;                    // combo boxes: the item selected at creation
};

struct MenuItemSpec {
  std::string text;
  std::vector<MenuItemSpec> items;  // a submenu; such an item has no action of its own
};

// A hidden top-level menu, shown only as the popup of one list.
struct MenuSpec {
  std::string name;
  std::string list;
  std::vector<MenuItemSpec> items;
};

struct WindowLayout {
  std::string title;
  int x = 0, y = 0, width = 0, height = 0;  // outer size, designed position
  std::string tabName;
  int tabX = 0, tabY = 0, tabWidth = 0, tabHeight = 0;
  std::vector<std::string> pageCaptions;
  std::vector<ControlSpec> controls;
  std::vector<MenuSpec> menus;

  const ControlSpec* Find(const std::string& name) const;
  // The menu shown for the list, or nullptr.
  const MenuSpec* MenuOf(const std::string& list) const;
};

// Controls of a layout, as its pages and side windows declare them; the
// window that holds them sets their page.
ControlSpec LayoutControl(std::string name, ControlKind kind, std::string parent, std::string caption, int x, int y,
                          int width = 0, int height = 0);
ControlSpec LayoutList(std::string name, int x, int y, int width, int height, std::vector<ListColumnSpec> columns);
// The list's rows carry their record's key.
ControlSpec Keyed(ControlSpec list);
// A drop-down list with its first item selected.
ControlSpec LayoutCombo(std::string name, std::string parent, int x, int y, int width, int height,
                        std::vector<std::string> items);

// A place on a page, relative to the tab control, in 96-DPI pixels (the
// window scales them by the screen's DPI).
struct LayoutBox {
  int x = 0, y = 0, width = 0, height = 0;
  bool Overlaps(const LayoutBox& o) const {
    return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
  }
  bool Contains(const LayoutBox& o) const {
    return o.x >= x && o.y >= y && o.x + o.width <= x + width && o.y + o.height <= y + height;
  }
};

// The room a caption takes in the window's 9-point font at 96 DPI, at most:
// 12 pixels a double-byte character, 4 a blank, 7 any other single-byte one,
// 16 high. The native window measures its labels; this is their bound.
LayoutBox CaptionBound(const std::string& caption);

// Where the control lies on its page: a group box's children counted from its
// corner; a label without a size as large as CaptionBound allows.
LayoutBox PageBox(const WindowLayout& layout, const ControlSpec& control);

// Whether the item (at any depth) is in the menu and has an action (no submenu).
bool MenuHasAction(const MenuSpec& menu, const std::string& item);

}  // namespace quorvel
