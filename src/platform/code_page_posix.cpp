#include "platform/code_page.h"

#include <iconv.h>

#include <cerrno>

namespace quorvel {
namespace {

// Code page 936 on Windows maps its three user-defined areas onto the Private
// Use Area, U+E000..U+E765 in this order; iconv's GBK rejects them, so they
// are converted here to give the same text as the Windows build.
struct UserArea {
  unsigned char leadFirst, leadLast, trailFirst, trailLast;
  char32_t first;
};
constexpr UserArea kUserAreas[] = {
    {0xAA, 0xAF, 0xA1, 0xFE, 0xE000},
    {0xF8, 0xFE, 0xA1, 0xFE, 0xE234},
    {0xA1, 0xA7, 0x40, 0xA0, 0xE4C6},  // trail bytes skip 0x7F
};

int TrailIndex(const UserArea& area, unsigned char trail) {
  if (trail < area.trailFirst || trail > area.trailLast || trail == 0x7F) return -1;
  int index = trail - area.trailFirst;
  return area.trailFirst <= 0x7F && trail > 0x7F ? index - 1 : index;
}

int TrailCount(const UserArea& area) {
  int count = area.trailLast - area.trailFirst + 1;
  return area.trailFirst <= 0x7F && area.trailLast >= 0x7F ? count - 1 : count;
}

// The Private Use character for a user-defined GBK pair, or 0.
char32_t UserAreaToCodePoint(unsigned char lead, unsigned char trail) {
  for (const UserArea& area : kUserAreas) {
    if (lead < area.leadFirst || lead > area.leadLast) continue;
    int index = TrailIndex(area, trail);
    if (index < 0) return 0;
    return area.first + static_cast<char32_t>((lead - area.leadFirst) * TrailCount(area) + index);
  }
  return 0;
}

// The user-defined GBK pair for a Private Use character, or false.
bool CodePointToUserArea(char32_t cp, unsigned char& lead, unsigned char& trail) {
  for (const UserArea& area : kUserAreas) {
    int rows = area.leadLast - area.leadFirst + 1;
    char32_t size = static_cast<char32_t>(rows * TrailCount(area));
    if (cp < area.first || cp >= area.first + size) continue;
    int offset = static_cast<int>(cp - area.first);
    lead = static_cast<unsigned char>(area.leadFirst + offset / TrailCount(area));
    int index = offset % TrailCount(area);
    int byte = area.trailFirst + index;
    if (area.trailFirst <= 0x7F && byte >= 0x7F) ++byte;
    trail = static_cast<unsigned char>(byte);
    return true;
  }
  return false;
}

// Reads a three-byte UTF-8 sequence at `p`; 0 if it is not one.
char32_t ThreeByteCodePoint(const unsigned char* p, size_t left) {
  if (left < 3 || (p[0] & 0xF0) != 0xE0 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return 0;
  return static_cast<char32_t>(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
}

// Converts what iconv cannot at `src`: one user-defined character. Returns the
// bytes consumed, 0 if it is not one.
size_t ConvertUserArea(bool fromGbk, const char* src, size_t srcLeft, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(src);
  if (fromGbk) {
    if (srcLeft < 2) return 0;
    char32_t cp = UserAreaToCodePoint(p[0], p[1]);
    if (cp == 0) return 0;
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  unsigned char lead = 0, trail = 0;
  if (!CodePointToUserArea(ThreeByteCodePoint(p, srcLeft), lead, trail)) return 0;
  out += static_cast<char>(lead);
  out += static_cast<char>(trail);
  return 3;
}

// Where the next user-defined character starts in UTF-8 text (`left` if none).
size_t Utf8UserAreaOffset(const char* text, size_t left) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  unsigned char lead = 0, trail = 0;
  for (size_t i = 0; i < left; ++i)
    if (p[i] == 0xEE && CodePointToUserArea(ThreeByteCodePoint(p + i, left - i), lead, trail)) return i;
  return left;
}

// One conversion with iconv; false on any invalid or unconvertible input.
bool Convert(bool fromGbk, std::string_view in, std::string& out) {
  out.clear();
  if (in.empty()) return true;
  iconv_t cd = fromGbk ? iconv_open("UTF-8", "GBK") : iconv_open("GBK", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string result;
  result.reserve(in.size() * 3 / 2 + 16);
  char buffer[4096];
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  bool ok = true;
  const char* userAt = nullptr;  // the next user-defined character (towards GBK)
  while (ok && srcLeft > 0) {
    // Towards GBK, iconv is handed only the text before the next user-defined
    // character: its failure there costs a re-conversion of what it holds.
    if (!fromGbk && (userAt == nullptr || userAt < src)) userAt = src + Utf8UserAreaOffset(src, srcLeft);
    size_t segment = fromGbk ? srcLeft : static_cast<size_t>(userAt - src);
    if (segment == 0) {
      size_t used = ConvertUserArea(fromGbk, src, srcLeft, result);
      src += used;
      srcLeft -= used;
      ok = used > 0;
      continue;
    }
    size_t segmentLeft = segment;
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t rc = iconv(cd, &src, &segmentLeft, &dst, &dstLeft);
    srcLeft -= segment - segmentLeft;
    result.append(buffer, sizeof buffer - dstLeft);
    if (rc != static_cast<size_t>(-1)) {
      // iconv counts irreversible conversions in rc; GBK<->UTF-8 has none that we accept.
      ok = rc == 0;
    } else if (errno == EILSEQ) {
      size_t used = ConvertUserArea(fromGbk, src, srcLeft, result);
      src += used;
      srcLeft -= used;
      ok = used > 0;
    } else {
      ok = errno == E2BIG;  // the buffer is full: go round again
    }
  }
  iconv_close(cd);
  if (!ok) return false;
  out = std::move(result);
  return true;
}

bool HasLongUtf8Sequence(std::string_view utf8) {
  for (unsigned char c : utf8)
    if (c >= 0xF0) return true;
  return false;
}

}  // namespace

bool GbkToUtf8(std::string_view gbk, std::string& out) {
  return Convert(true, gbk, out);
}

bool Utf8ToGbk(std::string_view utf8, std::string& out) {
  if (HasLongUtf8Sequence(utf8)) {
    out.clear();
    return false;
  }
  return Convert(false, utf8, out);
}

}  // namespace quorvel
