#pragma once
// A list the management window shows, as the statement that reads it: the
// window copies the rows aside or reads them straight, but the statement on
// the table is its owner's.
#include <string>

#include "storage/sql_value.h"

namespace quorvel {

struct ListQuery {
  std::string select;  // ordered
  SqlParams params;
  int columns = 0;     // the first columns the list shows, as texts
};

}  // namespace quorvel
