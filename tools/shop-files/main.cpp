// Prints the shop's files as the plug-in itself makes them, for the scripts
// and tests that prepare a shop outside the plug-in, so none of them keeps its
// own copy of the schema or of the default settings.
//
//   quorvel-shop-files schema     the CREATE statements of a new tovu.db, one a
//                                 line, each ending in ";" (UTF-8)
//   quorvel-shop-files settings   cfg.ini as "载入默认配置" then "保存配置"
//                                 leave it: the keys the defaults fill (UTF-8)
//   quorvel-shop-files database FILE [--own-layout] [SQL...]
//                                 a new tovu.db at FILE: the schema (unless the
//                                 SQL files make their own), then each SQL file
//                                 (UTF-8) as a script, its statements one by
//                                 one, as the session fixtures want it
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

bool SchemaText(std::string& utf8) {
  std::string gbk;
  for (const char* statement : kFirstLayoutTables) gbk += std::string(statement) + ";\n";
  for (const char* statement : kFirstLayoutIndexes) gbk += std::string(statement) + ";\n";
  return GbkToUtf8(gbk, utf8);
}

bool PrintSchema() {
  std::string utf8;
  if (!SchemaText(utf8)) return false;
  std::fputs(utf8.c_str(), stdout);
  return true;
}

// A fixture's file is a test's own: nothing to keep it from a crash, so no
// sync at each of its statements (a session starts by preparing a few). The
// scripts are UTF-8 and go to SQLite as they stand: SqliteDB takes the
// plug-in's GBK texts.
int MakeDatabase(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: quorvel-shop-files database FILE [--own-layout] [SQL...]\n", stderr);
    return 2;
  }
  std::vector<const char*> files;
  bool ownLayout = false;
  for (int i = 3; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--own-layout")
      ownLayout = true;
    else
      files.push_back(argv[i]);
  }
  std::vector<std::string> scripts{"PRAGMA synchronous=OFF;"};
  if (!ownLayout) {
    std::string schema;
    if (!SchemaText(schema)) {
      std::fputs("quorvel-shop-files: a text is not valid GBK\n", stderr);
      return 1;
    }
    scripts.push_back(schema);
  }
  for (const char* file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
      std::fprintf(stderr, "quorvel-shop-files: %s cannot be read\n", file);
      return 1;
    }
    scripts.push_back(text.str());
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "quorvel-shop-files: %s: %s\n", argv[2], db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return 1;
  }
  int status = 0;
  for (const std::string& script : scripts) {
    char* error = nullptr;
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::fprintf(stderr, "quorvel-shop-files: %s: %s\n", argv[2], error ? error : sqlite3_errmsg(db));
      sqlite3_free(error);
      status = 1;
      break;
    }
  }
  if (sqlite3_close(db) != SQLITE_OK && status == 0) {
    std::fprintf(stderr, "quorvel-shop-files: %s cannot be closed\n", argv[2]);
    status = 1;
  }
  return status;
}

bool PrintSettings() {
  if (!Print("[配置]\n")) return false;
  for (const DefaultSetting& d : kDefaultSettings)
    if (!Print(std::string(d.key) + "=" + EncodeLineBreaks(d.value) + "\n")) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "database") return MakeDatabase(argc, argv);
  const std::string_view what = argc == 2 ? argv[1] : "";
  bool ok = false;
  if (what == "schema") {
    ok = PrintSchema();
  } else if (what == "settings") {
    ok = PrintSettings();
  } else {
    std::fputs("usage: quorvel-shop-files schema|settings|database FILE [--own-layout] [SQL...]\n", stderr);
    return 2;
  }
  if (!ok) std::fputs("quorvel-shop-files: a text is not valid GBK\n", stderr);
  return ok && std::fflush(stdout) == 0 ? 0 : 1;
}
