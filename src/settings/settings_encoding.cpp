/*
 * Works out which encoding a settings file was saved in and turns its text into GBK. A byte-order
 * mark decides first, then a strict walk over UTF-8 sequences; bytes that match neither count as
 * GBK. UTF-16 is rewritten as UTF-8 on the way, so one line-by-line pass serves every encoding but
 * GBK, which is handed back as it came. The encoding given to the converter must be the one
 * detected for the same bytes, because the mark is cut off by length without being looked at
 * again.
 */
#include "settings/settings_encoding.h"

#include <algorithm>

#include "platform/code_page.h"
#include "text/gbk_text.h"

namespace quorvel {
namespace {

bool StartsWith(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

// The length of the well-formed UTF-8 sequence at `i` (no overlong forms, no
// surrogates, nothing past U+10FFFF), or 0.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  // C0 and C1 could start only overlong forms and F5 upwards would pass U+10FFFF, so they get
  // length 0, as does a continuation byte standing first.
  size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  // Checked before any following byte is read: a sequence cut off by the end of the text is not
  // well formed.
  if (length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  const unsigned char second = byte(i + 1);
  // After these four lead bytes the second byte has a narrower range: E0 80 80 would be overlong,
  // ED A0 80 the surrogate U+D800, and F4 90 80 80 would be U+110000.
  if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) || (c == 0xF0 && second < 0x90) ||
      (c == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

// Valid throughout and with at least one multi-byte sequence: GBK text with
// Chinese in it is practically never that.
bool LooksLikeUtf8(std::string_view bytes) {
  bool multiByte = false;
  for (size_t i = 0; i < bytes.size();) {
    size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) return false;
    multiByte = multiByte || length > 1;
    i += length;
  }
  // Plain ASCII gets here with false and so counts as GBK, where its bytes are the same.
  return multiByte;
}

// U+914D, for example, takes the three-byte branch and gives E9 85 8D. Surrogates are not checked
// for here; the caller replaces them first.
void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-16 after its mark, as UTF-8. A lone surrogate or a dangling last byte
// becomes U+FFFD, which GBK cannot hold either: it ends up as "?".
std::string Utf16ToUtf8(std::string_view bytes, bool littleEndian) {
  const auto unit = [&](size_t i) -> char32_t {
    const auto lo = static_cast<unsigned char>(bytes[littleEndian ? i : i + 1]);
    const auto hi = static_cast<unsigned char>(bytes[littleEndian ? i + 1 : i]);
    return static_cast<char32_t>(hi << 8 | lo);
  };
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t cp = unit(i);
    // A high and a low surrogate make one character: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = U+1F600. The test on i + 3 keeps the second unit inside the text.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      // Skips the low surrogate; the loop's own step then passes the high one.
      i += 2;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(cp, out);
  }
  if (i < bytes.size()) AppendUtf8(0xFFFD, out);
  return out;
}

// What a log line calls the line: its key, its section, or its number.
std::string LineName(std::string_view utf8Line, size_t number) {
  std::string_view body = TrimBytes(utf8Line, " \t\r\v\f");
  if (!body.empty() && body.front() == '[') {
    size_t close = body.find(']');
    return Utf8ToGbkLossy(close == std::string_view::npos ? body : body.substr(0, close + 1));
  }
  size_t equals = body.find('=');
  // A line that begins with "=" has no key to show and falls through to its number.
  if (equals != std::string_view::npos && equals > 0) return Utf8ToGbkLossy(TrimBytes(body.substr(0, equals), " \t"));
  return "第" + std::to_string(number) + "行";
}

}  // namespace

SettingsEncoding DetectSettingsEncoding(std::string_view bytes) {
  // The marks must be tried before the UTF-8 walk: EF BB BF is itself a valid three-byte sequence,
  // so such a file would pass as unmarked UTF-8 and keep its mark in the text.
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return SettingsEncoding::Utf8WithBom;
  if (StartsWith(bytes, "\xFF\xFE")) return SettingsEncoding::Utf16Le;
  if (StartsWith(bytes, "\xFE\xFF")) return SettingsEncoding::Utf16Be;
  return LooksLikeUtf8(bytes) ? SettingsEncoding::Utf8 : SettingsEncoding::Gbk;
}

const char* SettingsEncodingName(SettingsEncoding encoding) {
  switch (encoding) {
    case SettingsEncoding::Utf8WithBom:
      return "UTF-8（带BOM）";
    case SettingsEncoding::Utf8:
      return "UTF-8";
    case SettingsEncoding::Utf16Le:
      return "UTF-16LE";
    case SettingsEncoding::Utf16Be:
      return "UTF-16BE";
    case SettingsEncoding::Gbk:
      break;
  }
  return "GBK";
}

std::string SettingsTextToGbk(std::string_view bytes, SettingsEncoding encoding, std::vector<std::string>& lossy) {
  // Cleared before the GBK return too, so names from an earlier call never linger.
  lossy.clear();
  std::string utf8;
  switch (encoding) {
    case SettingsEncoding::Gbk:
      return std::string(bytes);
    case SettingsEncoding::Utf8WithBom:
      utf8 = bytes.substr(3);
      break;
    case SettingsEncoding::Utf8:
      utf8 = bytes;
      break;
    case SettingsEncoding::Utf16Le:
    case SettingsEncoding::Utf16Be:
      utf8 = Utf16ToUtf8(bytes.substr(2), encoding == SettingsEncoding::Utf16Le);
      break;
  }
  // Line by line, so a character that does not convert is traced to its key.
  std::string gbk;
  gbk.reserve(utf8.size());
  std::string_view text = utf8;
  size_t number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t newline = text.find('\n', start);
    // The line keeps its newline, so the joined pieces have the breaks of the source. A 0A byte is
    // never part of a multi-byte UTF-8 sequence, so the cut splits no character.
    size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    std::string_view line = text.substr(start, end - start);
    ++number;
    std::string converted;
    // The strict conversion tells whether anything is lost; only a line that fails it is converted
    // again with replacements and named.
    if (!Utf8ToGbk(line, converted)) {
      converted = Utf8ToGbkLossy(line);
      std::string name = LineName(line, number);
      if (std::find(lossy.begin(), lossy.end(), name) == lossy.end()) lossy.push_back(name);
    }
    gbk += converted;
    start = end;
  }
  return gbk;
}

}  // namespace quorvel
