#pragma once
// Windows only: texts to and from UTF-16 for the W functions, so paths, console
// text and controls with Chinese characters work whatever the system's code
// page. The lenient ones turn an invalid sequence into U+FFFD (or the code
// page's default character) rather than failing; GBK texts go by code page
// 936 whatever the system's ANSI code page is.
#include <string>
#include <string_view>

namespace quorvel {

std::wstring BytesToWide(unsigned codePage, std::string_view bytes);
std::string WideToBytes(unsigned codePage, std::wstring_view wide);

constexpr unsigned kUtf8CodePage = 65001;  // CP_UTF8
inline std::wstring Utf8ToWide(std::string_view utf8) { return BytesToWide(kUtf8CodePage, utf8); }
inline std::string WideToUtf8(std::wstring_view wide) { return WideToBytes(kUtf8CodePage, wide); }

// False for a text that is not valid GBK.
bool GbkToWide(std::string_view gbk, std::wstring& wide);
// A character GBK cannot hold becomes "?".
std::string WideToGbkLossy(const std::wstring& wide);

}  // namespace quorvel
