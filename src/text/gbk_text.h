#pragma once
// Walking GBK texts character by character, the way code page 936 reads them:
// a byte from 0x81 to 0xFE leads a two-byte character; every other byte is a
// character of its own (0x80 is the euro sign). Every walk over a GBK text in
// the plug-in goes through these, so a separator, marker or placeholder is
// never found across the two bytes of one character, and all walks agree on
// where characters begin.
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

constexpr bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Bytes of the character starting at `pos` (pos < text.size()): 2 for a lead
// byte with a byte after it, else 1, so a walk never steps past the end.
inline size_t GbkCharLength(std::string_view text, size_t pos) {
  return IsGbkLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

// How many characters the text holds (a reason's length as the operator counts it).
inline size_t GbkCharCount(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) ++count;
  return count;
}

// ASCII letters to lower case; every other byte as it is.
constexpr char FoldAsciiCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Every occurrence of `from` starting at a character boundary replaced by
// `to`, left to right, without overlap, bytes compared exactly. An empty
// `from` changes nothing.
std::string ReplaceAllCharacters(std::string_view text, std::string_view from, std::string_view to);

// The text without the given bytes at either end (single-byte characters
// only: a trail byte is never a blank).
std::string_view TrimBytes(std::string_view text, std::string_view blanks);

// What an operator typed, without blanks (space, tab, CR, LF and the
// ideographic space A1 A1) at either end.
std::string TrimTypedText(std::string_view text);

}  // namespace quorvel
