#include "points/users.h"

#include "storage/like_pattern.h"

namespace quorvel {

ListQuery UsersList() { return {"SELECT wxid,name,jf,zt FROM yhxx ORDER BY rowid", {}, 4}; }

ListQuery UsersSearch(const std::string& part, size_t limit) {
  return {"SELECT wxid,name,jf,zt FROM yhxx WHERE wxid LIKE ?1 ESCAPE '\\' OR name LIKE ?1 ESCAPE '\\' ORDER BY rowid "
          "LIMIT ?2",
          {ContainsPattern(part), static_cast<int64_t>(limit)}, 4};
}

}  // namespace quorvel
