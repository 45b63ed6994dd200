#pragma once
// Page 1, "用户信息": the users of table yhxx and the popup menu "用户菜单".
#include <string>

#include "window/pages/page_context.h"

namespace quorvel {

class UsersPage {
 public:
  explicit UsersPage(PageContext& context) : ctx_(context) {}

  // Every user; a search in effect ends.
  void Fill();
  // An item of "用户菜单".
  void OnMenu(const std::string& item);
  void Refresh();
  void Delete();
  // "查找用户": only the users whose wxid or nickname holds the typed part.
  void Search();
  // "调整积分" for the selected user; the wxid whose points changed, or "".
  std::string AdjustPoints();

 private:
  PageContext& ctx_;
  // The part the list is narrowed to ("" for every user); refills after a
  // change keep it.
  std::string search_;
};

}  // namespace quorvel
