#pragma once
// Windows only: texts to and from UTF-16 for the W functions, so paths, console
// text and controls with Chinese characters work whatever the system's code
// page. Lenient: an invalid sequence becomes U+FFFD (or the code page's
// default character) rather than failing.
#include <string>
#include <string_view>

namespace quorvel {

std::wstring BytesToWide(unsigned codePage, std::string_view bytes);
std::string WideToBytes(unsigned codePage, std::wstring_view wide);

constexpr unsigned kUtf8CodePage = 65001;  // CP_UTF8
inline std::wstring Utf8ToWide(std::string_view utf8) { return BytesToWide(kUtf8CodePage, utf8); }
inline std::string WideToUtf8(std::wstring_view wide) { return WideToBytes(kUtf8CodePage, wide); }

}  // namespace quorvel
