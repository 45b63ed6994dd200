#include "platform/code_page.h"

#include "text/gbk_text.h"

// The lenient conversions, built on the strict ones: runs of whole characters
// convert at once, and only a run that fails is taken one character at a time
// (a conversion per character would make a long text with one bad byte slow).
namespace quorvel {
namespace {

constexpr size_t kRun = 4096;

size_t Utf8CharLength(std::string_view text, size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  size_t len = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return i + len > text.size() ? 1 : len;
}

// Converts `in` by runs; `step` converts one character at `i` into `out` and
// returns where the next one starts.
template <typename Strict, typename Length, typename Step>
std::string ConvertByRuns(std::string_view in, Strict strict, Length length, Step step) {
  std::string out, piece;
  size_t i = 0;
  while (i < in.size()) {
    size_t end = i;
    while (end < in.size() && end - i < kRun) end += length(in, end);
    if (strict(in.substr(i, end - i), piece)) {
      out += piece;
      i = end;
      continue;
    }
    while (i < end) i = step(in, i, out);
  }
  return out;
}

}  // namespace

std::string GbkToUtf8Lossy(std::string_view gbk) {
  return ConvertByRuns(gbk, GbkToUtf8, GbkCharLength, [](std::string_view in, size_t i, std::string& out) {
    std::string piece;
    size_t len = GbkCharLength(in, i);
    bool ok = GbkToUtf8(in.substr(i, len), piece);
    if (!ok && len == 2) {  // a bad pair: its second byte may start a character of its own
      len = 1;
      ok = GbkToUtf8(in.substr(i, 1), piece);
    }
    out += ok ? piece : std::string("\xEF\xBF\xBD");
    return i + len;
  });
}

std::string Utf8ToGbkLossy(std::string_view utf8) {
  return ConvertByRuns(utf8, Utf8ToGbk, Utf8CharLength, [](std::string_view in, size_t i, std::string& out) {
    std::string piece;
    size_t len = Utf8CharLength(in, i);
    if (Utf8ToGbk(in.substr(i, len), piece)) {
      out += piece;
      return i + len;
    }
    out += '?';
    // Skip only the sequence's own continuation bytes, so a cut-off sequence
    // does not swallow the characters after it.
    size_t next = i + 1;
    while (next < i + len && (static_cast<unsigned char>(in[next]) & 0xC0) == 0x80) ++next;
    return next;
  });
}

}  // namespace quorvel
