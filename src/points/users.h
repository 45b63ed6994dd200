#pragma once
// The users as the operator lists them: the statements the users page reads
// yhxx by. Balances are written by the points book alone.
#include "storage/list_query.h"

namespace quorvel {

// wxid, name, jf, zt in table order.
ListQuery UsersList();
// The same columns, of the users whose wxid or nickname matches ?1.
ListQuery UsersSearch();

}  // namespace quorvel
