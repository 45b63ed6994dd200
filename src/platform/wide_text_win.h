#pragma once
// GBK texts to and from the system's wide characters, by code page 936
// whatever the system's ANSI code page is (Windows only).
#include <string>
#include <string_view>

namespace quorvel {

// False for a text that is not valid GBK.
bool GbkToWide(std::string_view gbk, std::wstring& wide);
// A character GBK cannot hold becomes "?".
std::string WideToGbkLossy(const std::wstring& wide);

}  // namespace quorvel
