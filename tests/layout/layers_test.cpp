// The folders of src/ are layers, and an #include may only reach down:
//   boundary → {chat, payments, window} → shop → points → {storage, host} → platform → text
// Folders on one level know nothing of each other. SQL lives only with the
// tables' owners: chat, payments, window and boundary hold none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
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

// Why an include from a file in `from` of the header `header` breaks the
// layers, or nothing when it is allowed.
std::optional<std::string> Violation(const std::string& from, const std::string& header) {
  size_t slash = header.find('/');
  if (slash == std::string::npos) return std::nullopt;  // beside the file, in its own folder
  const std::string to = header.substr(0, slash);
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
  // The list copies on disk are the window's last statements of their own,
  // on their way down to storage.
  const std::vector<std::string> pending = {"window/list_snapshot.cpp"};
  std::vector<std::string> found;
  int files = 0;
  for (const char* folder : {"chat", "payments", "window", "boundary"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".inc")) continue;
      const std::string relative = entry.path().lexically_relative(src).generic_string();
      if (std::find(pending.begin(), pending.end(), relative) != pending.end()) continue;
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
      {"boundary", "window/management_window.h", true},
      {"chat", "storage/database.h", true},
      {"chat", "points/ledger.h", true},
      {"storage", "text/gbk.h", true},
      {"text", "platform/code_page.h", false},
      {"points", "text/text_rules.h", true},
      {"storage", "storage/sqlite_db.h", true},
      {"storage", "rows.h", true},
      {"storage", "boundary/config_dir.h", false},
      {"host", "boundary/plugin_info.h", false},
      {"platform", "text/gbk.h", true},
      {"window", "text/text_rules.h", true},
      {"points", "chat/product_scan.h", false},
      {"window", "shop/orders.h", true},
      {"shop", "points/points_book.h", true},
      {"shop", "chat/product_scan.h", false},
      {"points", "shop/orders.h", false},
      {"chat", "payments/transfer_topup.h", false},
      {"storage", "host/host_api.h", false},
      {"chat", "tools/anything.h", false},
      {"newfolder", "platform/clock.h", false},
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
    const std::string folder = relative.substr(0, relative.find('/'));
    std::ifstream in(entry.path());
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, match, include)) continue;
      const std::string reach = relative + " -> " + match[1].str();
      if (auto why = Violation(folder, match[1].str())) violations.push_back(reach + ": " + *why);
    }
  }
  EXPECT_GT(files, 50) << "src/ not found at " << src;
  for (const std::string& v : violations) ADD_FAILURE() << v;
}

}  // namespace
}  // namespace quorvel
