#include "platform/clock.h"

#include <ctime>

namespace quorvel {

LocalDateTime NowLocal() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &now);
#else
  localtime_r(&now, &tm);
#endif
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string TimeText(const LocalDateTime& time) {
  std::string result = std::to_string(time.year) + "年" + std::to_string(time.month) + "月" +
                       std::to_string(time.day) + "日";
  if (time.second != 0) {
    result += std::to_string(time.hour) + "时" + std::to_string(time.minute) + "分" +
              std::to_string(time.second) + "秒";
  } else if (time.minute != 0) {
    result += std::to_string(time.hour) + "时" + std::to_string(time.minute) + "分";
  } else if (time.hour != 0) {
    result += std::to_string(time.hour) + "时";
  }
  return result;
}

}  // namespace quorvel
