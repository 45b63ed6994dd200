#pragma once
// The local date and time, and its text in the form the orders and the
// ledger keep.
#include <string>

namespace quorvel {

struct LocalDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

LocalDateTime NowLocal();
// 2024年3月5日14时7分9秒; trailing zero fields (second, then minute, then
// hour) are left out.
std::string TimeText(const LocalDateTime& time);

}  // namespace quorvel
