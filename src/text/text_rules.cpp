/*
 * Searches and rewrites GBK texts and turns typed numbers into values and back. FindText and
 * ReplaceOne step from character to character, so Contains, TextBetween and ReplacePlaceholders,
 * built on them, search only at character boundaries; ReplaceAll works on raw bytes. The number
 * readers first fold full-width forms to ASCII, then skip blanks and read a sign. Point sums go
 * from TextToInt through double to NumberText, so they widen before they could overflow.
 */
#include "text/text_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "text/gbk_text.h"

namespace quorvel {
namespace {

bool IsLeadByte(char c) { return IsGbkLeadByte(static_cast<unsigned char>(c)); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// White space as the C library skips it before a number.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether `placeholder` stands at `pos`. Single-byte characters compare with
// ASCII case ignored; double-byte characters compare exactly, so a trail byte
// that happens to be a letter does not make two characters equal.
bool PlaceholderAt(const std::string& text, size_t pos, const std::string& placeholder) {
  // Needs pos within the text, as ReplaceOne's loop has it; otherwise the unsigned difference
  // would wrap. The check also keeps text[pos + k] in range below.
  if (text.size() - pos < placeholder.size()) return false;
  for (size_t k = 0; k < placeholder.size(); ++k) {
    const char p = placeholder[k];
    const char t = text[pos + k];
    if (IsLeadByte(p)) {
      if (t != p) return false;
      if (k + 1 < placeholder.size()) {
        ++k;
        if (text[pos + k] != placeholder[k]) return false;
      }
    } else if (FoldAsciiCase(p) != FoldAsciiCase(t)) {
      return false;
    }
  }
  return true;
}

std::string ReplaceOne(const std::string& text, const std::string& placeholder,
                       const std::string& value) {
  if (placeholder.empty() || text.empty()) return text;
  std::string result;
  result.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    if (PlaceholderAt(text, pos, placeholder)) {
      result += value;
      pos += placeholder.size();
    } else {
      const size_t n = GbkCharLength(text, pos);
      result.append(text, pos, n);
      pos += n;
    }
  }
  return result;
}

}  // namespace

int FindText(const std::string& text, const std::string& needle, int start) {
  if (start < 1) start = 1;
  size_t pos = static_cast<size_t>(start) - 1;
  if (pos >= text.size()) return -1;
  if (needle.empty()) return 1;
  while (pos < text.size() && text.size() - pos >= needle.size()) {
    if (text.compare(pos, needle.size(), needle) == 0) return static_cast<int>(pos) + 1;
    pos += GbkCharLength(text, pos);
  }
  return -1;
}

bool Contains(const std::string& text, const std::string& needle) {
  return FindText(text, needle) != -1;
}

std::string ReplacePlaceholders(const std::string& text, const std::vector<Replacement>& pairs) {
  std::string result = text;
  // Order matters: with A to B and then B to C, a text of A ends as C; with the pairs swapped it
  // ends as B.
  for (const auto& [placeholder, value] : pairs) result = ReplaceOne(result, placeholder, value);
  return result;
}

std::string TextBetween(const std::string& text, const std::string& left, const std::string& right) {
  const std::string quote = "\"";
  const std::string leftMarker = ReplaceAll(left, "#引号", quote);
  const std::string rightMarker = ReplaceAll(right, "#引号", quote);

  const int leftPos = FindText(text, leftMarker);
  if (leftPos < 0) return {};
  // FindText counts from 1, substr from 0. With text a[b]c and markers [ and ], leftPos is 2,
  // start is 2, the right marker is found at 4, and one byte, b, is returned.
  const size_t start = static_cast<size_t>(leftPos) - 1 + leftMarker.size();
  const int rightPos = FindText(text, rightMarker, static_cast<int>(start) + 1);
  // An empty right marker is "found" at position 1, before the start.
  if (rightPos < 0 || static_cast<size_t>(rightPos) - 1 < start) return {};
  return text.substr(start, static_cast<size_t>(rightPos) - 1 - start);
}

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  std::string result;
  result.reserve(text.size());
  size_t pos = 0;
  for (size_t found; (found = text.find(from, pos)) != std::string::npos; pos = found + from.size()) {
    result.append(text, pos, found - pos);
    result += to;
  }
  result.append(text, pos, std::string::npos);
  return result;
}

std::string FoldFullWidth(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t n = GbkCharLength(text, pos);
    if (n == 2) {
      const auto lead = static_cast<unsigned char>(text[pos]);
      const auto trail = static_cast<unsigned char>(text[pos + 1]);
      if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
        // Clearing the high bit gives the ASCII byte: A3 B5 becomes 35, the digit 5.
        result += static_cast<char>(trail & 0x7F);
      } else if (lead == 0xA1 && trail == 0xA1) {
        result += ' ';
      } else {
        result.append(text, pos, 2);
      }
    } else {
      result += text[pos];
    }
    pos += n;
  }
  return result;
}

int32_t TextToInt(const std::string& text) {
  const std::string s = FoldFullWidth(text);
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // The magnitude stops growing just past the range, whatever the length.
  const int64_t limit = int64_t{INT32_MAX} + 1;
  int64_t magnitude = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    // magnitude is at most 2147483648 before this step, so ten times it plus a digit stays well
    // inside 64 bits.
    magnitude = magnitude * 10 + (s[i] - '0');
    if (magnitude > limit) magnitude = limit;
  }
  // The limit is one above INT32_MAX so that -2147483648 itself can be formed; only the positive
  // side needs the further clamp.
  if (negative) return static_cast<int32_t>(-magnitude);
  return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}

bool WholeNumberText(const std::string& text, int64_t& value) {
  const std::string s = FoldFullWidth(text);
  size_t i = 0, end = s.size();
  while (i < end && IsSpace(s[i])) ++i;
  while (end > i && IsSpace(s[end - 1])) --end;
  bool negative = false;
  if (i < end && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Nothing is left after the sign: empty, blank or a bare sign. value is written only on success,
  // so a refusal leaves the caller's variable as it was.
  if (i == end) return false;
  constexpr int64_t kCap = 1000000000000;
  int64_t magnitude = 0;
  for (; i < end; ++i) {
    if (!IsDigit(s[i])) return false;
    // Capping at each digit keeps a very long number from overflowing, while the loop still checks
    // the remaining characters: a letter after forty digits is refused.
    magnitude = std::min<int64_t>(magnitude * 10 + (s[i] - '0'), kCap);
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

double TextToReal(const std::string& text) {
  const std::string s = FoldFullWidth(text);
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

  // Only the plain decimal form counts: no hexadecimal, "inf" or "nan".
  const size_t begin = i;
  size_t digits = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) ++digits;
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && IsDigit(s[i]); ++i) ++digits;
  }
  if (digits == 0) return 0.0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t e = i + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    // The exponent counts only with at least one digit: 2e3 is read whole, while 2e or 2e+ stops
    // before the e and reads as 2.
    if (e < s.size() && IsDigit(s[e])) {
      while (e < s.size() && IsDigit(s[e])) ++e;
      i = e;
    }
  }

  // from_chars rounds correctly and ignores the locale's decimal point.
  double value = 0.0;
  // The range starts after the sign, since from_chars does not accept a plus.
  const auto [end, error] = std::from_chars(s.data() + begin, s.data() + i, value);
  if (error == std::errc::result_out_of_range || end != s.data() + i) {
    // Overflow gives infinity and underflow zero, as strtod does.
    value = std::strtod(s.substr(begin, i - begin).c_str(), nullptr);
  }
  if (negative) value = -value;
  // 0.1 comes back as about 0.10000000149, the nearest float, not as the double 0.1.
  return static_cast<double>(static_cast<float>(value));
}

int32_t RealToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0) return INT32_MAX;
  // The bound is one below INT32_MIN because the cast drops the fraction: -2147483648.5 still
  // truncates to a valid -2147483648.
  if (value <= -2147483649.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

std::string NumberText(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.13g", value);
  std::string result = buffer;
  // Some Windows C runtimes print three exponent digits (1e+013); keep the
  // usual two.
  const size_t e = result.find('e');
  // 1e+013 has five characters from the e on and a 0 after the sign, so it becomes 1e+13; 1e+100
  // keeps its three digits.
  if (e != std::string::npos && result.size() - e == 5 && result[e + 2] == '0') result.erase(e + 2, 1);
  return result;
}

std::string IntText(int value) { return std::to_string(value); }


std::string AddPoints(const std::string& a, const std::string& b) {
  // Two 32-bit values sum to at most ten digits, so %.13g prints them in full: 2147483647 and 1
  // give 2147483648.
  return NumberText(static_cast<double>(TextToInt(a)) + TextToInt(b));
}

std::string SubtractPoints(const std::string& a, const std::string& b) {
  return NumberText(static_cast<double>(TextToInt(a)) - TextToInt(b));
}

}  // namespace quorvel
