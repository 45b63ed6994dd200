#pragma once
// A page of the management window: its part of the window's layout, what it
// does each time it is shown, and a table from each of its buttons, combo
// boxes and popup-menu items to the handler that answers it. The window only
// routes: it looks an event up in the pages' tables. A menu item's text is
// written once, in the page's table; the layout's menu is made from it.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "window/controls/controls.h"

namespace quorvel {

// A page's part of the window: its tab's caption, its controls (the window
// sets their page) and the popup menu of its list, if it has one.
struct PageLayout {
  std::string caption;
  std::vector<ControlSpec> controls;
  std::vector<MenuSpec> menus;
};

// An operator's action the page answers, and its handler.
struct PageAction {
  ControlEventKind kind;  // Click, ComboChosen or MenuItem
  std::string control;    // the button, the combo box, or the list of the menu
  std::string item;       // a menu item's text
  std::function<void(const ControlEvent&)> run;

  bool Answers(const ControlEvent& event) const {
    return event.kind == kind && event.control == control && (kind != ControlEventKind::MenuItem || event.item == item);
  }
};

class Page {
 public:
  virtual ~Page() = default;
  // The operator switched to the page.
  virtual void Shown() {}
  // The database was replaced (a backup restored): the page reads its list
  // again, as far as it shows one.
  virtual void Reread() { Shown(); }
  const std::vector<PageAction>& Actions() const { return actions_; }

 protected:
  std::vector<PageAction> actions_;
};

// The table a page of class P declares: its members that answer each button,
// combo box and menu item.
template <class P>
struct MenuEntry {
  MenuEntry(const char* itemText, void (P::*handler)()) : text(itemText), run(handler) {}
  MenuEntry(const char* itemText, std::vector<MenuEntry> submenu) : text(itemText), items(std::move(submenu)) {}

  const char* text;
  void (P::*run)() = nullptr;    // none for an item that opens a submenu
  std::vector<MenuEntry> items;  // the submenu
};

template <class P>
struct PageMenu {
  const char* name;
  const char* list;
  std::vector<MenuEntry<P>> items;
};

template <class P>
struct PageTable {
  std::vector<std::pair<const char*, void (P::*)()>> buttons;
  std::vector<std::pair<const char*, void (P::*)(int index)>> combos;
  std::vector<PageMenu<P>> menus;
};

namespace page_table_detail {

template <class P>
std::vector<MenuItemSpec> ItemSpecs(const std::vector<MenuEntry<P>>& entries) {
  std::vector<MenuItemSpec> specs;
  for (const MenuEntry<P>& e : entries) specs.push_back({e.text, ItemSpecs(e.items)});
  return specs;
}

template <class P>
void BindItems(P& page, const char* list, const std::vector<MenuEntry<P>>& entries, std::vector<PageAction>& actions) {
  for (const MenuEntry<P>& e : entries) {
    if (e.run) {
      auto run = e.run;
      actions.push_back({ControlEventKind::MenuItem, list, e.text, [&page, run](const ControlEvent&) { (page.*run)(); }});
    }
    BindItems(page, list, e.items, actions);
  }
}

}  // namespace page_table_detail

// The layout's menus of the table.
template <class P>
std::vector<MenuSpec> MenuSpecs(const PageTable<P>& table) {
  std::vector<MenuSpec> menus;
  for (const PageMenu<P>& m : table.menus) menus.push_back({m.name, m.list, page_table_detail::ItemSpecs(m.items)});
  return menus;
}

// The table's handlers, run on `page`.
template <class P>
std::vector<PageAction> BindActions(P& page, const PageTable<P>& table) {
  std::vector<PageAction> actions;
  for (const auto& [button, run] : table.buttons)
    actions.push_back({ControlEventKind::Click, button, "", [&page, run = run](const ControlEvent&) { (page.*run)(); }});
  for (const auto& [combo, run] : table.combos)
    actions.push_back({ControlEventKind::ComboChosen, combo, "",
                       [&page, run = run](const ControlEvent& event) { (page.*run)(event.index); }});
  for (const PageMenu<P>& m : table.menus) page_table_detail::BindItems(page, m.list, m.items, actions);
  return actions;
}

}  // namespace quorvel
