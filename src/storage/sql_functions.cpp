/*
 * Lets SQL statements turn a stored time text into a number of seconds, once a connection has been
 * given the function.
 */
#include "storage/sql_functions.h"

#include <sqlite3.h>

#include <string_view>

#include "platform/clock.h"

namespace quorvel {
namespace {

void TimeTextSeconds(sqlite3_context* context, int, sqlite3_value** argv) {
  // Returning without setting a result yields NULL, so numbers and blobs end like a text that does
  // not parse.
  if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return;  // NULL
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const auto bytes = static_cast<size_t>(sqlite3_value_bytes(argv[0]));
  LocalDateTime time;
  if (text && ParseTimeTextUtf8(std::string_view(text, bytes), time)) sqlite3_result_int64(context, LocalSeconds(time));
}

}  // namespace

bool RegisterSqlFunctions(sqlite3* db) {
  return sqlite3_create_function_v2(db, "time_text_seconds", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                    nullptr, TimeTextSeconds, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace quorvel
