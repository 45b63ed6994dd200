// The folders of src/ are layers, and an #include may only reach down:
//   boundary → {chat, payments, window} → shop → points → {storage, host} → platform → text
// Folders on one level know nothing of each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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
