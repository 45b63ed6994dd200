#pragma once
// A list the management window shows, as the statement that reads it: the
// window copies the rows aside or reads them straight, but the statement on
// the table is its owner's.
#include <string>

#include "storage/sql_value.h"

namespace quorvel {

struct ListQuery {
  std::string select;  // ordered, without a LIMIT; a search's takes its LIKE pattern as ?1
  SqlParams params;    // none for a search: its only parameter is the pattern
  int columns = 0;     // the first columns the list shows, as texts
};

}  // namespace quorvel
