/*
 * Splits each text into a sign, a string of significant digits and a power of ten, so a product
 * needs only whole-number digit arithmetic. PointsForAmount first judges the product's size from
 * digit counts and exponents alone, multiplies only when the result could fit, and applies the
 * sign last, so negative results are cut toward zero too. PointsValue skips this form and reads
 * just the leading integer.
 */
#include "points/decimal_points.h"

#include <algorithm>
#include <vector>

#include "text/text_rules.h"

namespace quorvel {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// digits × 10^exponent, digits without leading or trailing zeros ("" for 0).
struct Decimal {
  bool negative = false;
  std::string digits;
  int64_t exponent = 0;
};

// Longer significands are not money; reading them as no number keeps the
// exact product cheap whatever the host sends.
constexpr size_t kMaxSignificantDigits = 4000;
// Exponents beyond this put any significand far past the ceiling or below 1.
constexpr int64_t kExponentClamp = 100000000;

Decimal ParseDecimal(const std::string& text) {
  const std::string s = FoldFullWidth(text);
  Decimal d;
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) d.negative = s[i++] == '-';
  size_t mantissaDigits = 0;
  int64_t fractionDigits = 0;
  std::string digits;
  for (; i < s.size() && IsDigit(s[i]); ++i, ++mantissaDigits) digits += s[i];
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && IsDigit(s[i]); ++i, ++mantissaDigits, ++fractionDigits) digits += s[i];
  }
  // No digit on either side of the point; ".5" and "5." both pass.
  if (mantissaDigits == 0) return {};
  int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t e = i + 1;
    bool negativeExponent = false;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) negativeExponent = s[e++] == '-';
    // Clamped at each step, so a long exponent cannot overflow; an "e" without digits leaves it 0.
    for (; e < s.size() && IsDigit(s[e]); ++e) exponent = std::min(exponent * 10 + (s[e] - '0'), kExponentClamp);
    if (negativeExponent) exponent = -exponent;
  }
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return {};
  const size_t last = digits.find_last_not_of('0');
  d.digits = digits.substr(first, last + 1 - first);
  // "0.290" collects 0290 with 3 digits after the point: 29 is kept, one trailing zero dropped,
  // and the exponent is 0 - 3 + 1 = -2.
  d.exponent = exponent - fractionDigits + static_cast<int64_t>(digits.size() - 1 - last);
  // Counted after the outer zeros are gone, so a 1 followed by 5000 zeros still passes.
  if (d.digits.size() > kMaxSignificantDigits) return {};
  return d;
}

// The product of two digit strings, most significant digit first.
std::string MultiplyDigits(const std::string& a, const std::string& b) {
  std::vector<uint32_t> sum(a.size() + b.size(), 0);  // least significant first
  for (size_t i = 0; i < a.size(); ++i) {
    const uint32_t x = static_cast<uint32_t>(a[a.size() - 1 - i] - '0');
    if (x == 0) continue;
    uint32_t carry = 0;
    size_t j = 0;
    for (; j < b.size(); ++j) {
      const uint32_t y = static_cast<uint32_t>(b[b.size() - 1 - j] - '0');
      // At most 9 + 9 * 9 + 9 = 99, so the carry stays a single digit.
      const uint32_t v = sum[i + j] + x * y + carry;
      sum[i + j] = v % 10;
      carry = v / 10;
    }
    for (size_t k = i + j; carry != 0; ++k) {
      const uint32_t v = sum[k] + carry;
      sum[k] = v % 10;
      carry = v / 10;
    }
  }
  std::string result;
  result.reserve(sum.size());
  for (size_t k = sum.size(); k-- > 0;) {
    if (result.empty() && sum[k] == 0) continue;
    result += static_cast<char>('0' + sum[k]);
  }
  return result;
}

}  // namespace

int64_t PointsForAmount(const std::string& amount, const std::string& ratio) {
  const Decimal a = ParseDecimal(amount);
  const Decimal b = ParseDecimal(ratio);
  if (a.digits.empty() || b.digits.empty()) return 0;
  // The product has at most `places` digits before the point.
  const int64_t places = static_cast<int64_t>(a.digits.size() + b.digits.size()) + a.exponent + b.exponent;
  // The product is below 10^places, so here it is below 1 and truncates to 0.
  if (places <= 0) return 0;
  int64_t magnitude = kPointsCeiling;
  // The product is at least 10^(places - 2): from 18 places on it is past the ceiling without
  // multiplying, and up to 17 the sum below fits 64 bits.
  if (places <= 17) {
    const std::string product = MultiplyDigits(a.digits, b.digits);
    const int64_t exponent = a.exponent + b.exponent;
    const int64_t whole = static_cast<int64_t>(product.size()) + exponent;  // digits before the point
    magnitude = 0;
    for (int64_t k = 0; k < whole; ++k) {
      // Zeros fill in for a positive exponent: 5 * 100 has product "5" and whole 3, giving 500.
      // With a negative one the loop stops at the point: 0.29 * 10 has "29" and whole 1, giving 2.
      const char digit = k < static_cast<int64_t>(product.size()) ? product[static_cast<size_t>(k)] : '0';
      magnitude = magnitude * 10 + (digit - '0');
    }
    magnitude = std::min(magnitude, kPointsCeiling);
  }
  return a.negative != b.negative ? -magnitude : magnitude;
}

int64_t PointsValue(const std::string& text) {
  const std::string s = FoldFullWidth(text);
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t magnitude = 0;
  // Capping each step keeps the next multiplication in range, and further digits cannot bring the
  // value back below the ceiling.
  for (; i < s.size() && IsDigit(s[i]); ++i) magnitude = std::min(magnitude * 10 + (s[i] - '0'), kPointsCeiling);
  return negative ? -magnitude : magnitude;
}

bool IsPositiveDecimal(const std::string& text) {
  const Decimal d = ParseDecimal(text);
  // Zero has no digits in this form, so "0.00" and a text without a number both fail here.
  return !d.digits.empty() && !d.negative;
}

}  // namespace quorvel
