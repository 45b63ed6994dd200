/*
 * Converts strictly between GBK and UTF-8 by way of UTF-16, with lenient helpers beside the strict
 * ones. The strict path runs ToWide and then FromWide; if either step fails, the output is emptied
 * and the whole conversion fails. The converting helpers call the system twice, first for the
 * length and then to fill a buffer of exactly that size. The lenient ones pass no error flags, so
 * a bad sequence does not fail the text.
 */
#include "platform/code_page.h"
#include "platform/wide_text_win.h"

#include <windows.h>

#include "platform/wide_text_win.h"

namespace quorvel {
namespace {

constexpr UINT kGbk = 936;  // our texts are GBK whatever the system's locale

bool ToWide(UINT codePage, std::string_view in, std::wstring& wide) {
  wide.clear();
  // The system call treats a zero length as an error, so an empty text is answered here as a
  // success.
  if (in.empty()) return true;
  int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), nullptr, 0);
  if (n <= 0) return false;
  wide.resize(static_cast<size_t>(n));
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), wide.data(), n) == n;
}

bool FromWide(UINT codePage, const std::wstring& wide, std::string& out) {
  out.clear();
  if (wide.empty()) return true;
  // WideCharToMultiByte refuses a used-default pointer for UTF-8, so only GBK gets one; there it
  // reveals a character that GBK lacks. WC_NO_BEST_FIT_CHARS keeps a lookalike from being put in
  // its place unnoticed.
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultPtr = codePage == CP_UTF8 ? nullptr : &usedDefault;
  DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  int n = WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, usedDefaultPtr);
  if (n <= 0 || usedDefault) return false;
  out.resize(static_cast<size_t>(n));
  if (WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, usedDefaultPtr) != n ||
      usedDefault) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace

bool GbkToUtf8(std::string_view gbk, std::string& out) {
  std::wstring wide;
  if (!ToWide(kGbk, gbk, wide) || !FromWide(CP_UTF8, wide, out)) {
    out.clear();
    return false;
  }
  return true;
}

bool Utf8ToGbk(std::string_view utf8, std::string& out) {
  // Bytes from 0xF0 up begin four-byte sequences, such as F0 9F 98 80. ToWide would accept that
  // one as a surrogate pair, so it is refused beforehand.
  for (unsigned char c : utf8) {
    if (c >= 0xF0) {  // beyond three bytes: outside what the database boundary takes
      out.clear();
      return false;
    }
  }
  std::wstring wide;
  if (!ToWide(CP_UTF8, utf8, wide) || !FromWide(kGbk, wide, out)) {
    out.clear();
    return false;
  }
  return true;
}

std::wstring BytesToWide(unsigned codePage, std::string_view bytes) {
  if (bytes.empty()) return std::wstring();
  int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

std::string WideToBytes(unsigned codePage, std::wstring_view wide) {
  if (wide.empty()) return std::string();
  int n = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

bool GbkToWide(std::string_view gbk, std::wstring& wide) { return ToWide(kGbk, gbk, wide); }

std::string WideToGbkLossy(const std::wstring& wide) {
  std::string out;
  if (wide.empty()) return out;
  int n = WideCharToMultiByte(kGbk, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, "?", nullptr);
  if (n <= 0) return out;
  out.resize(static_cast<size_t>(n));
  WideCharToMultiByte(kGbk, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, "?", nullptr);
  return out;
}

}  // namespace quorvel
