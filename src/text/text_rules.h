#pragma once
// The text and number rules every chat reply is built with. All texts are GBK
// byte strings walked by code page 936's characters (text/gbk_text.h).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>


namespace quorvel {

// The 1-based byte position of the first occurrence of `needle` at or after
// `start` (0 or less counts as 1), or -1. Matches begin only at character
// boundaries, so a needle is never found across a double-byte character.
// An empty needle is found at position 1 whenever the searched part is not
// empty.
int FindText(const std::string& text, const std::string& needle, int start = 1);
bool Contains(const std::string& text, const std::string& needle);

// {placeholder, value}
using Replacement = std::pair<std::string, std::string>;

// Applies the pairs in order, each to the result of the one before. Every
// occurrence of a placeholder is replaced (ASCII letters matched regardless
// of case); a value just inserted is not searched again by its own pair, but
// later pairs do see it. An empty placeholder or an empty text changes nothing.
std::string ReplacePlaceholders(const std::string& text, const std::vector<Replacement>& pairs);

// The bytes after the first `left` up to the next `right` after it; empty
// when either is missing. "#引号" in a marker stands for a double quote.
std::string TextBetween(const std::string& text, const std::string& left, const std::string& right);

// Every occurrence of `from` replaced by `to`, left to right, byte for byte.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to);

// Full-width ASCII forms (A3 A1..A3 FE) become their ASCII bytes and the
// ideographic space (A1 A1) a blank; everything else is kept.
std::string FoldFullWidth(const std::string& text);

// Leading blanks, an optional sign and decimal digits, after folding; 0 when
// there are no digits. Values beyond the 32-bit range saturate at
// INT32_MIN / INT32_MAX rather than wrap, so an oversized balance never reads
// back as a negative one.
int32_t TextToInt(const std::string& text);

// A whole number typed by the operator: an optional sign and decimal digits,
// after folding, with blanks allowed only around it ("+100", "-50", "１００").
// False for anything else ("1.5", "10分", "", "+"). Digits beyond what fits
// saturate at 10^12, far outside any balance, so range checks still refuse.
bool WholeNumberText(const std::string& text, int64_t& value);

// A decimal number (sign, digits, point, exponent) after folding, rounded to
// single precision; 0 when there is no number. The float is returned widened
// to double, so products of two such values are formed exactly.
double TextToReal(const std::string& text);

// A real truncated toward zero, saturating at the 32-bit range (NaN gives 0)
// where a plain cast would be undefined.
int32_t RealToInt(double value);

// "%.13g": sums of 32-bit integers print as plain integers.
std::string NumberText(double value);
// "%d".
std::string IntText(int value);


// The balance NumberText(TextToInt(a) + TextToInt(b)), and with b subtracted.
// The sum is formed in double, so it cannot overflow. A stored result beyond
// the 32-bit range reads back through TextToInt as INT32_MAX (or INT32_MIN),
// never wrapped.
std::string AddPoints(const std::string& a, const std::string& b);
std::string SubtractPoints(const std::string& a, const std::string& b);

}  // namespace quorvel
