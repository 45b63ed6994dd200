// The folders of src/ are layers, and an #include may only reach down:
//   boundary → {chat, payments, window} → shop → points → {storage, host} → platform → text
// Folders on one level know nothing of each other. SQL lives only with the
// tables' owners: chat, payments, window and boundary hold none.
// The window keeps rooms of its own: controls (the control model and layout)
// at the bottom; its two backends, headless and win32, and remote (the
// simulator's bridge: driver and dialog reports) above it, none knowing the
// others; the pages over controls and remote, the window singleton among them
// linking the open window to the simulator's host.
// Only window/win32 (and files named *_win) may include Win32 headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace quorvel {
namespace {

const std::map<std::string, int>& Levels() {
  static const std::map<std::string, int> levels = {
      {"text", 0},     {"platform", 1}, {"storage", 2},  {"host", 2},   {"points", 3},
      {"shop", 4},     {"chat", 5},     {"payments", 5}, {"window", 5}, {"boundary", 6},
  };
  return levels;
}

// The rooms of the window each may reach (besides itself).
const std::map<std::string, std::set<std::string>>& WindowRooms() {
  static const std::map<std::string, std::set<std::string>> rooms = {
      {"controls", {}},
      {"headless", {"controls"}},
      {"win32", {"controls"}},
      {"remote", {"controls"}},
      {"pages", {"controls", "remote"}},
  };
  return rooms;
}

// The room of a path below window/ ("pages" of "pages/orders_page.h"), or ""
// for a file directly in window/.
std::string RoomOf(const std::string& belowWindow) {
  size_t slash = belowWindow.find('/');
  return slash == std::string::npos ? "" : belowWindow.substr(0, slash);
}

// Why an include between two rooms of the window breaks their order.
std::optional<std::string> RoomViolation(const std::string& from, const std::string& to) {
  auto fromRoom = WindowRooms().find(from);
  if (fromRoom == WindowRooms().end()) return "window/" + from + " is no room of the window";
  if (WindowRooms().count(to) == 0) return "window/" + to + " is no room of the window";
  if (from == to || fromRoom->second.count(to) == 1) return std::nullopt;
  return "window/" + from + " may not reach window/" + to;
}

// Why an include from the file `from` (its path below src/) of the header
// `header` breaks the layers, or nothing when it is allowed.
std::optional<std::string> Violation(const std::string& fromPath, const std::string& header) {
  size_t slash = header.find('/');
  if (slash == std::string::npos) return std::nullopt;  // beside the file, in its own folder
  const std::string from = fromPath.substr(0, fromPath.find('/'));
  const std::string to = header.substr(0, slash);
  const size_t below = std::string("window/").size();
  if (to == "window" && from == "window") return RoomViolation(RoomOf(fromPath.substr(below)), RoomOf(header.substr(below)));
  if (to == "window" && RoomOf(header.substr(below)) == "headless")
    return "only the window reaches its headless backend";
  if (to == from) return std::nullopt;
  auto fromLevel = Levels().find(from);
  auto toLevel = Levels().find(to);
  if (fromLevel == Levels().end()) return "folder " + from + " has no level";
  if (toLevel == Levels().end()) return "folder " + to + " has no level";
  if (toLevel->second == fromLevel->second) return from + " and " + to + " are on one level";
  if (toLevel->second > fromLevel->second) return from + " reaches up to " + to;
  return std::nullopt;
}

// The string literals of a C++ source, comments left out (raw strings are
// taken whole; a char literal is skipped).
std::vector<std::string> StringLiterals(const std::string& code) {
  std::vector<std::string> literals;
  size_t i = 0;
  while (i < code.size()) {
    if (code.compare(i, 2, "//") == 0) {
      i = code.find('\n', i);
    } else if (code.compare(i, 2, "/*") == 0) {
      i = code.find("*/", i + 2);
      if (i != std::string::npos) i += 2;
    } else if (code.compare(i, 3, "R\"(") == 0 && (i == 0 || !std::isalnum(static_cast<unsigned char>(code[i - 1])))) {
      const size_t end = code.find(")\"", i + 3);
      literals.push_back(code.substr(i + 3, end == std::string::npos ? std::string::npos : end - i - 3));
      i = end == std::string::npos ? end : end + 2;
    } else if (code[i] == '"' || code[i] == '\'') {
      const char quote = code[i];
      std::string text;
      for (++i; i < code.size() && code[i] != quote; ++i) {
        if (code[i] == '\\' && i + 1 < code.size()) text += code[i++];
        text += code[i];
      }
      if (quote == '"') literals.push_back(text);
      ++i;
    } else {
      ++i;
    }
  }
  return literals;
}

// The first SQL statement keyword a literal holds as a word of its own, or "".
std::string SqlKeyword(const std::string& literal) {
  static const std::regex keyword(R"((^|[^A-Za-z0-9_])(SELECT|INSERT|UPDATE|DELETE|CREATE|DROP|ALTER|REPLACE|PRAGMA|VACUUM|ATTACH)([^A-Za-z0-9_]|$))");
  std::smatch match;
  return std::regex_search(literal, match, keyword) ? match[2].str() : "";
}

TEST(Layers, FindingSqlInLiterals) {
  struct Case {
    const char* code;
    const char* keyword;
  } cases[] = {
      {R"(db.Execute("DELETE FROM kmxx WHERE zt=?");)", "DELETE"},
      {R"(std::string("SELECT ") + columns)", "SELECT"},
      {R"(x = "a" "UPDATE spxx SET zt=?";)", "UPDATE"},
      {"auto s = R\"(INSERT INTO t VALUES(1))\";", "INSERT"},
      {R"(SendMessage(list, LB_SELECTSTRING, 0, 0);)", ""},  // a Win32 name, not a literal
      {R"(ui.Text("编辑框_SELECTED");)", ""},                  // part of a word
      {R"(// SELECT * FROM spxx in a comment)", ""},
      {"/* \"DELETE FROM kmxx\" */ int x;", ""},
      {R"(const char c = '"'; f("no statement"); g("Select a row");)", ""},
      {R"(f("say \"hi\" then DROP TABLE x");)", "DROP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::string found;
    for (const std::string& literal : StringLiterals(c.code))
      if (found.empty()) found = SqlKeyword(literal);
    EXPECT_EQ(found, c.keyword);
  }
}

TEST(Layers, FeatureFoldersHoldNoSql) {
  const std::filesystem::path src = QUORVEL_SOURCE_DIR;
  std::vector<std::string> found;
  int files = 0;
  for (const char* folder : {"chat", "payments", "window", "boundary"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".inc")) continue;
      const std::string relative = entry.path().lexically_relative(src).generic_string();
      ++files;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (const std::string& literal : StringLiterals(code)) {
        const std::string keyword = SqlKeyword(literal);
        if (!keyword.empty()) found.push_back(relative + ": " + keyword + " in \"" + literal + "\"");
      }
    }
  }
  EXPECT_GT(files, 30) << "src/ not found at " << src;
  for (const std::string& f : found) ADD_FAILURE() << f;
}

TEST(Layers, TheRuleItself) {
  struct Case {
    const char* from;
    const char* header;
    bool allowed;
  };
  const Case cases[] = {
      {"boundary/a.cpp", "window/pages/management_window.h", true},
      {"chat/a.cpp", "storage/database.h", true},
      {"chat/a.cpp", "points/ledger.h", true},
      {"storage/a.cpp", "text/gbk.h", true},
      {"text/a.cpp", "platform/code_page.h", false},
      {"points/a.cpp", "text/text_rules.h", true},
      {"storage/a.cpp", "storage/sqlite_db.h", true},
      {"storage/a.cpp", "rows.h", true},
      {"storage/a.cpp", "boundary/config_dir.h", false},
      {"host/a.cpp", "boundary/plugin_info.h", false},
      {"platform/a.cpp", "text/gbk.h", true},
      {"window/a.cpp", "text/text_rules.h", true},
      {"points/a.cpp", "chat/product_scan.h", false},
      {"window/a.cpp", "shop/orders.h", true},
      {"shop/a.cpp", "points/points_book.h", true},
      {"shop/a.cpp", "chat/product_scan.h", false},
      {"points/a.cpp", "shop/orders.h", false},
      {"chat/a.cpp", "payments/transfer_topup.h", false},
      {"storage/a.cpp", "host/host_api.h", false},
      {"chat/a.cpp", "tools/anything.h", false},
      {"newfolder/a.cpp", "platform/clock.h", false},
      {"window/pages/orders_page.cpp", "window/controls/controls.h", true},
      {"window/remote/window_driver.cpp", "window/pages/management_window.h", false},
      {"window/pages/opened_window.cpp", "window/remote/simulator_link.h", true},
      {"window/remote/simulator_link.cpp", "window/headless/headless_backend.h", false},
      {"window/win32/dialogs.cpp", "window/controls/controls.h", true},
      {"window/controls/controls.cpp", "window/pages/page_context.h", false},
      {"window/controls/controls.cpp", "window/remote/window_driver.h", false},
      {"window/pages/orders_page.cpp", "window/win32/native_controls.h", false},
      {"window/headless/headless_backend.cpp", "window/win32/support.h", false},
      {"window/pages/orders_page.cpp", "window/loose.h", false},
      {"boundary/events.cpp", "window/pages/management_window.h", true},
      {"boundary/events.cpp", "window/headless/headless_backend.h", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.header);
    EXPECT_EQ(!Violation(c.from, c.header).has_value(), c.allowed);
  }
}

TEST(Layers, EveryIncludeUnderSrcReachesDown) {
  const std::filesystem::path src = QUORVEL_SOURCE_DIR;
  const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> violations;
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".inc")) continue;
    ++files;
    const std::string relative = entry.path().lexically_relative(src).generic_string();
    std::ifstream in(entry.path());
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, match, include)) continue;
      const std::string reach = relative + " -> " + match[1].str();
      if (auto why = Violation(relative, match[1].str())) violations.push_back(reach + ": " + *why);
    }
  }
  EXPECT_GT(files, 50) << "src/ not found at " << src;
  for (const std::string& v : violations) ADD_FAILURE() << v;
}

// Win32 headers stay in the native backend's room and in the OS seams' files
// named *_win, so everything else builds and runs the same on Linux.
TEST(Layers, WindowsHeadersOnlyInTheNativeRooms) {
  const std::filesystem::path src = QUORVEL_SOURCE_DIR;
  const std::regex windowsHeader(R"(^\s*#\s*include\s*<(windows|windowsx|commctrl|commdlg|shellapi|shlobj|uxtheme|wincrypt|bcrypt|winuser|wingdi)\.h>)",
                                 std::regex::icase);
  int seen = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::string relative = entry.path().lexically_relative(src).generic_string();
    const std::string stem = entry.path().stem().string();
    const bool native = relative.rfind("window/win32/", 0) == 0 ||
                        (stem.size() > 4 && stem.compare(stem.size() - 4, 4, "_win") == 0);
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, windowsHeader)) continue;
      ++seen;
      if (!native) ADD_FAILURE() << relative << " includes a Win32 header: " << line;
    }
  }
  EXPECT_GT(seen, 5) << "no Win32 header found under " << src;
}

// SQLite's own header stays in storage: every other folder reaches the
// database through storage's classes, so a failure is taken and worded in one
// place.
TEST(Layers, OnlyStorageIncludesSqlite) {
  const std::filesystem::path src = QUORVEL_SOURCE_DIR;
  const std::regex include(R"(^\s*#\s*include\s*[<"]sqlite3(ext)?\.h[>"])");
  std::vector<std::string> outside;
  int inStorage = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".inc")) continue;
    const std::string relative = entry.path().lexically_relative(src).generic_string();
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, include)) continue;
      if (relative.rfind("storage/", 0) == 0) {
        ++inStorage;
      } else {
        outside.push_back(relative);
      }
    }
  }
  EXPECT_GT(inStorage, 0) << "no file of src/storage includes SQLite: is the pattern still right?";
  for (const std::string& file : outside) ADD_FAILURE() << file << " includes SQLite's header outside src/storage";
}

}  // namespace
}  // namespace quorvel
