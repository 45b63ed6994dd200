#pragma once
// The local date and time, and its text in the form the orders and the
// ledger keep.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

struct LocalDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

LocalDateTime NowLocal();
// Tests fix what NowLocal() gives; std::nullopt gives the system's clock again.
void FixNowLocalForTests(std::optional<LocalDateTime> fixed);

// 2024年3月5日14时7分9秒; trailing zero fields (second, then minute, then
// hour) are left out.
std::string TimeText(const LocalDateTime& time);

// The inverse of TimeText, strict: true only for a text TimeText writes (no
// leading zeros, blanks or signs, no zero field it would leave out, a date
// that exists, hours 0-23, minutes and seconds 0-59). The text is GBK, or
// UTF-8 for the second form (as the database holds it).
bool ParseTimeText(std::string_view gbk, LocalDateTime& time);
bool ParseTimeTextUtf8(std::string_view utf8, LocalDateTime& time);

// Seconds from 1970年1月1日 to `time` on the same local clock: a number to
// compare and subtract times by (the local zone has no daylight saving).
int64_t LocalSeconds(const LocalDateTime& time);

}  // namespace quorvel
