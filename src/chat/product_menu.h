#pragma once
// The product menu sent in reply to "菜单".
#include <string>

#include "storage/db_error.h"

namespace quorvel {

// One line per enabled product, in table order: spid "：" spmc " [" spjg
// "积分]", each ended by a bare carriage return. Empty when no product is
// enabled or the database cannot be read.
std::string ProductMenuText();
// The same, or the failure when the products could not be read (the menu is
// then empty, and must not be shown as a shop without products).
DbResult ReadProductMenu(std::string& menu);

}  // namespace quorvel
