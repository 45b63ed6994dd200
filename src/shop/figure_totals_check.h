#pragma once
// The figures' daily totals proved against the rows they count, as the books
// are at enable: the ledger's (jfrhz) against jfmx, the orders' (ddrhz)
// against 订单列表. The triggers keep them together; a file another program
// changed with its triggers off, or a day stored wrongly, would show figures
// that are not the shop's. Totals found apart are counted again from the
// rows, which they only sum up.
#include <cstdint>
#include <string>

#include "storage/db_error.h"

namespace quorvel {

struct [[nodiscard]] FigureTotalsReport {
  bool checked = false;     // both compared
  int64_t differing = 0;    // days and kinds or statuses apart, both tables
  bool recounted = false;   // those apart counted again
  DbError failure;          // why a check or the recount could not be done
};

// Takes PluginLock().
FigureTotalsReport CheckFigureTotals();

// The log line: "" when the totals agree or could not be read (the books
// check tells the operator of a database it cannot read); else what was found
// and done.
std::string FigureTotalsLogLine(const FigureTotalsReport& report);

}  // namespace quorvel
