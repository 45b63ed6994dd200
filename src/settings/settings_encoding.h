#pragma once
// The encodings a text editor may save cfg.ini in, and their conversion to
// GBK, the only encoding the INI primitives read right: on UTF-8 or UTF-16
// the section [配置] is simply not found.
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

enum class SettingsEncoding {
  Gbk,          // also plain ASCII, and whatever else is not one of the below
  Utf8WithBom,  // EF BB BF first
  Utf8,         // no mark, valid UTF-8 throughout with a multi-byte sequence
  Utf16Le,      // FF FE first
  Utf16Be,      // FE FF first
};

SettingsEncoding DetectSettingsEncoding(std::string_view bytes);
// "UTF-8（带BOM）", "UTF-8", "UTF-16LE", "UTF-16BE", "GBK": for log lines.
const char* SettingsEncodingName(SettingsEncoding encoding);

// The file's text in GBK, without its byte-order mark, line breaks as they
// were. A character GBK cannot hold (an emoji, a broken sequence) becomes
// "?"; `lossy` then gets, once, the key of each line it was in ("[name]" for
// a section line, "第N行" for any other line).
std::string SettingsTextToGbk(std::string_view bytes, SettingsEncoding encoding, std::vector<std::string>& lossy);

}  // namespace quorvel
