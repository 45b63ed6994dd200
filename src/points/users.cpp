#include "points/users.h"

namespace quorvel {

ListQuery UsersList() { return {"SELECT wxid,name,jf,zt FROM yhxx ORDER BY rowid", {}, 4}; }

ListQuery UsersSearch() {
  return {"SELECT wxid,name,jf,zt FROM yhxx WHERE wxid LIKE ?1 ESCAPE '\\' OR name LIKE ?1 ESCAPE '\\' ORDER BY rowid",
          {}, 4};
}

}  // namespace quorvel
