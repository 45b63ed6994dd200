#pragma once
// Money turned into points exactly. Amounts and ratios arrive as decimal texts
// ("0.29", "100"); a binary floating-point product of them is off by a point
// now and then (0.29 × 100 gave 28), and every point is paid for.
#include <cstdint>
#include <string>

namespace quorvel {

// Beyond every balance: a product this large or larger saturates here, so the
// 32-bit limit check still refuses it.
constexpr int64_t kPointsCeiling = 1000000000000000;  // 10^15

// amount × ratio computed exactly from the two decimal texts and truncated
// toward zero. Each text is read as TextToReal reads it (full-width forms
// folded, leading blanks, sign, digits with a point, an exponent); a text
// without a number counts as 0. The result saturates at ±kPointsCeiling.
int64_t PointsForAmount(const std::string& amount, const std::string& ratio);

// The leading decimal integer of the text, read as TextToInt reads it, but
// saturating at ±kPointsCeiling instead of the 32-bit range, so a face value
// past the limit is seen as such rather than as exactly the limit.
int64_t PointsValue(const std::string& text);

// Whether the text holds a number above 0 (a usable points ratio).
bool IsPositiveDecimal(const std::string& text);

}  // namespace quorvel
