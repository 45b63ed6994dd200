/*
 * Parses plain ASCII balances byte by byte and converts to GBK only when a non-ASCII byte stops
 * the digits, with the same parse offered to SQL.
 */
#include "points/stored_points.h"

#include <algorithm>
#include <climits>

#include "platform/code_page.h"
#include "storage/integer_function.h"
#include "text/text_rules.h"

namespace quorvel {

int64_t StoredPoints(std::string_view utf8) {
  size_t i = 0;
  while (i < utf8.size() && (utf8[i] == ' ' || (utf8[i] >= '\t' && utf8[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < utf8.size() && (utf8[i] == '+' || utf8[i] == '-')) negative = utf8[i++] == '-';
  int64_t magnitude = 0;
  for (; i < utf8.size() && utf8[i] >= '0' && utf8[i] <= '9'; ++i) {
    // Capped at 2147483648 after each digit, so a long run cannot overflow and "-2147483648" keeps
    // its magnitude; the positive return lowers it to 2147483647.
    magnitude = std::min<int64_t>(magnitude * 10 + (utf8[i] - '0'), int64_t{INT32_MAX} + 1);
  }
  // A full-width form (not ASCII) may continue or start the number.
  if (i < utf8.size() && static_cast<unsigned char>(utf8[i]) >= 0x80) {
    return TextToInt(Utf8ToGbkLossy(utf8));
  }
  if (negative) return -magnitude;
  return std::min<int64_t>(magnitude, INT32_MAX);
}

DbResult RegisterStoredPoints(SqliteDB& db) { return RegisterIntegerFunction(db, "stored_points", StoredPoints); }

}  // namespace quorvel
