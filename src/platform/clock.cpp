#include "platform/clock.h"

#include <ctime>
#include <mutex>

namespace quorvel {
namespace {

struct FixedNow {
  std::mutex mutex;
  std::optional<LocalDateTime> time;
};

FixedNow& Fixed() {
  static FixedNow fixed;
  return fixed;
}

// The unit after each field, in the text's encoding.
struct Units {
  std::string_view year, month, day, hour, minute, second;
};
// The GBK units come from the source's own literals (compiled to GBK); the
// UTF-8 ones are spelled out, as the database holds them.
const Units kGbkUnits{"年", "月", "日", "时", "分", "秒"};
const Units kUtf8Units{"\xE5\xB9\xB4", "\xE6\x9C\x88", "\xE6\x97\xA5", "\xE6\x97\xB6", "\xE5\x88\x86", "\xE7\xA7\x92"};

// A number as TimeText writes it, then its unit: digits without a leading
// zero (a lone "0" aside), at most four of them.
bool TakeField(std::string_view& text, std::string_view unit, int& value) {
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits > 4 || (digits > 1 && text[0] == '0')) return false;
  if (text.substr(digits, unit.size()) != unit) return false;
  value = 0;
  for (size_t i = 0; i < digits; ++i) value = value * 10 + (text[i] - '0');
  text.remove_prefix(digits + unit.size());
  return true;
}

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

bool Parse(std::string_view text, const Units& units, LocalDateTime& time) {
  LocalDateTime t;
  if (!TakeField(text, units.year, t.year) || !TakeField(text, units.month, t.month) ||
      !TakeField(text, units.day, t.day))
    return false;
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month)) return false;
  // The time of day runs to its last non-zero field, which must end the text.
  if (!text.empty()) {
    if (!TakeField(text, units.hour, t.hour) || t.hour > 23) return false;
    int last = t.hour;
    if (!text.empty()) {
      if (!TakeField(text, units.minute, t.minute) || t.minute > 59) return false;
      last = t.minute;
      if (!text.empty()) {
        if (!TakeField(text, units.second, t.second) || t.second > 59 || !text.empty()) return false;
        last = t.second;
      }
    }
    if (last == 0) return false;
  }
  time = t;
  return true;
}

}  // namespace

LocalDateTime NowLocal() {
  {
    FixedNow& fixed = Fixed();
    std::lock_guard<std::mutex> lock(fixed.mutex);
    if (fixed.time) return *fixed.time;
  }
  std::time_t now = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &now);
#else
  localtime_r(&now, &tm);
#endif
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void FixNowLocalForTests(std::optional<LocalDateTime> fixed) {
  FixedNow& f = Fixed();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.time = fixed;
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

bool ParseTimeText(std::string_view gbk, LocalDateTime& time) { return Parse(gbk, kGbkUnits, time); }

bool ParseTimeTextUtf8(std::string_view utf8, LocalDateTime& time) { return Parse(utf8, kUtf8Units, time); }

int64_t LocalSeconds(const LocalDateTime& time) {
  // Days from the civil date (Howard Hinnant's days_from_civil).
  const int64_t y = time.year - (time.month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yearOfEra = y - era * 400;
  const int64_t dayOfYear = (153 * (time.month + (time.month > 2 ? -3 : 9)) + 2) / 5 + time.day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const int64_t days = era * 146097 + dayOfEra - 719468;
  return days * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
}

}  // namespace quorvel
