#pragma once
// Windows only: UTF-8 <-> UTF-16 for the W functions, so paths and console
// text with Chinese characters work whatever the system's code page. Lenient:
// an invalid sequence becomes U+FFFD rather than failing.
#include <string>
#include <string_view>

namespace quorvel {

std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

}  // namespace quorvel
