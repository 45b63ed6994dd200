// Prints the shop's files as the plug-in itself makes them, for the scripts
// and tests that prepare a shop outside the plug-in, so none of them keeps its
// own copy of the schema or of the default settings.
//
//   quorvel-shop-files schema     the CREATE statements of a new tovu.db, one a
//                                 line, each ending in ";" (UTF-8)
//   quorvel-shop-files settings   cfg.ini as "载入默认配置" then "保存配置"
//                                 leave it: the keys the defaults fill (UTF-8)
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "settings/settings.h"
#include "shop/shop_database.h"
#include "storage/database.h"

namespace {

using namespace quorvel;

bool Print(const std::string& gbk) {
  std::string utf8;
  if (!GbkToUtf8(gbk, utf8)) return false;
  std::fputs(utf8.c_str(), stdout);
  return true;
}

bool PrintSchema() {
  for (const char* statement : kFirstLayoutTables)
    if (!Print(std::string(statement) + ";\n")) return false;
  for (const char* statement : kFirstLayoutIndexes)
    if (!Print(std::string(statement) + ";\n")) return false;
  return true;
}

bool PrintSettings() {
  if (!Print("[配置]\n")) return false;
  for (const DefaultSetting& d : kDefaultSettings)
    if (!Print(std::string(d.key) + "=" + EncodeLineBreaks(d.value) + "\n")) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view what = argc == 2 ? argv[1] : "";
  bool ok = false;
  if (what == "schema") {
    ok = PrintSchema();
  } else if (what == "settings") {
    ok = PrintSettings();
  } else {
    std::fputs("usage: quorvel-shop-files schema|settings\n", stderr);
    return 2;
  }
  if (!ok) std::fputs("quorvel-shop-files: a text is not valid GBK\n", stderr);
  return ok && std::fflush(stdout) == 0 ? 0 : 1;
}
