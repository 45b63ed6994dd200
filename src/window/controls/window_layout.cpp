/*
 * Builds the control specs a window layout is made of and answers questions about a finished one:
 * lookups by name, menu items, and where a control lies. Lookups return pointers into the layout's
 * own lists, so they hold only while those lists stay unchanged. PageBox draws on both Find and
 * CaptionBound to turn a spec's relative position into a box on the page.
 */
#include "window/controls/window_layout.h"

#include "text/gbk_text.h"

namespace quorvel {
namespace {

constexpr int kCaptionLineHeight = 16;

bool HasAction(const std::vector<MenuItemSpec>& items, const std::string& item) {
  for (const MenuItemSpec& i : items) {
    // An item with a submenu counts only through its children, at any depth; its own text never
    // matches.
    if (i.items.empty() ? i.text == item : HasAction(i.items, item)) return true;
  }
  return false;
}

}  // namespace

const ControlSpec* WindowLayout::Find(const std::string& name) const {
  for (const ControlSpec& c : controls)
    if (c.name == name) return &c;
  return nullptr;
}

const MenuSpec* WindowLayout::MenuOf(const std::string& list) const {
  for (const MenuSpec& m : menus)
    if (m.list == list) return &m;
  return nullptr;
}

ControlSpec LayoutControl(std::string name, ControlKind kind, std::string parent, std::string caption, int x, int y,
                          int width, int height) {
  ControlSpec c;
  c.name = std::move(name);
  c.kind = kind;
  c.parent = std::move(parent);
  c.caption = std::move(caption);
  c.x = x;
  c.y = y;
  c.width = width;
  c.height = height;
  return c;
}

ControlSpec LayoutList(std::string name, int x, int y, int width, int height, std::vector<ListColumnSpec> columns) {
  // The empty parent makes PageBox take x and y as they are.
  ControlSpec c = LayoutControl(std::move(name), ControlKind::List, "", "", x, y, width, height);
  c.columns = std::move(columns);
  return c;
}

ControlSpec Keyed(ControlSpec list) {
  list.keyed = true;
  return list;
}

ControlSpec LayoutCombo(std::string name, std::string parent, int x, int y, int width, int height,
                        std::vector<std::string> items) {
  ControlSpec c = LayoutControl(std::move(name), ControlKind::ComboBox, std::move(parent), "", x, y, width, height);
  c.items = std::move(items);
  c.selected = 0;
  return c;
}

bool MenuHasAction(const MenuSpec& menu, const std::string& item) { return HasAction(menu.items, item); }

LayoutBox CaptionBound(const std::string& caption) {
  LayoutBox box;
  box.height = kCaptionLineHeight;
  // Steps by whole GBK characters, so a trail byte is never measured alone: "ID 你" gives 7 + 7 + 4
  // + 12 = 30.
  for (size_t i = 0; i < caption.size(); i += GbkCharLength(caption, i))
    box.width += GbkCharLength(caption, i) == 2 ? 12 : caption[i] == ' ' ? 4 : 7;
  return box;
}

LayoutBox PageBox(const WindowLayout& layout, const ControlSpec& control) {
  LayoutBox box{control.x, control.y, control.width, control.height};
  // Only a label with both sizes 0 is measured from its caption; one nonzero size keeps both as
  // given.
  if (control.kind == ControlKind::Label && box.width == 0 && box.height == 0) {
    LayoutBox caption = CaptionBound(control.caption);
    box.width = caption.width;
    box.height = caption.height;
  }
  if (!control.parent.empty()) {
    // Adds one level of parent only; an unknown parent leaves the position unshifted. A label at
    // 10,20 in a group at 100,50 lands at 110,70.
    if (const ControlSpec* group = layout.Find(control.parent)) {
      box.x += group->x;
      box.y += group->y;
    }
  }
  return box;
}

}  // namespace quorvel
