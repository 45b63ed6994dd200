// The folders of src/ are layers, and an #include may only reach down: the
// layers src/layers.txt says a layer links, and theirs in turn; never a layer
// above it or beside it. The same file makes the libraries (CMakeLists.txt).
// No module (a header and its sources) reaches itself through others: a cycle
// is one unit in two files, and neither can be read or tested alone.
// SQL lives only with the tables' owners: storage (the generic statements of
// its classes), points and shop; every other layer holds none.
// The window keeps rooms of its own: controls (the control model and layout)
// at the bottom; its two backends, headless and win32, and remote (the
// simulator's bridge: driver and dialog reports) above it, none knowing the
// others; the pages over controls and remote, the window singleton among them
// linking the open window to the simulator's host.
// Only window/win32 (and files named *_win) may include Win32 headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace quorvel {
namespace {

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each layer and the layers it links.
using LayerGraph = std::map<std::string, std::set<std::string>>;

// The graph of a text laid out as src/layers.txt ("points: storage host" a
// line; "#" comments and blank lines skipped), or why it is none: a line of
// another shape, a layer named twice, a link to a layer not named before it.
std::optional<std::string> ParseLayers(const std::string& text, LayerGraph& graph) {
  static const std::regex line(R"(^([a-z0-9_]+):([a-z0-9_ ]*)$)");
  std::istringstream lines(text);
  std::string l;
  std::smatch match;
  while (std::getline(lines, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.empty() || l[0] == '#') continue;
    if (!std::regex_match(l, match, line)) return "\"" + l + "\" is no \"layer: lower layers\" line";
    const std::string layer = match[1];
    if (graph.count(layer)) return "layer " + layer + " is named twice";
    std::set<std::string>& links = graph[layer];
    std::istringstream lower(match[2].str());
    for (std::string name; lower >> name;) {
      // Named before, so the links can never go round in a circle.
      if (!graph.count(name) || name == layer) return "layer " + layer + " links " + name + ", not named before it";
      links.insert(name);
    }
  }
  return std::nullopt;
}

// The sources under test: the folder the build gives in QUORVEL_SOURCE_DIR
// at run time (a path compiled in would make every clone's build of this
// file new to the compiler cache).
std::filesystem::path SourceDir() {
  const char* dir = std::getenv("QUORVEL_SOURCE_DIR");
  if (dir == nullptr || *dir == '\0') {
    ADD_FAILURE() << "QUORVEL_SOURCE_DIR is not set: run this test through ctest";
    return {};
  }
  return dir;
}

const LayerGraph& Layers() {
  static const LayerGraph graph = [] {
    LayerGraph g;
    const auto path = SourceDir() / "layers.txt";
    if (auto error = ParseLayers(ReadText(path), g)) ADD_FAILURE() << path << ": " << *error;
    return g;
  }();
  return graph;
}

// Whether `from` links `to` directly or through layers it links.
bool Reaches(const LayerGraph& graph, const std::string& from, const std::string& to) {
  auto links = graph.find(from);
  if (links == graph.end()) return false;
  for (const std::string& lower : links->second)
    if (lower == to || Reaches(graph, lower, to)) return true;
  return false;
}

// Why an include from layer `from` of a header of layer `to` breaks the graph.
std::optional<std::string> LayerViolation(const LayerGraph& graph, const std::string& from, const std::string& to) {
  if (from == to) return std::nullopt;
  if (graph.count(from) == 0) return "folder " + from + " is no layer of src/layers.txt";
  if (graph.count(to) == 0) return "folder " + to + " is no layer of src/layers.txt";
  if (Reaches(graph, from, to)) return std::nullopt;
  if (Reaches(graph, to, from)) return from + " reaches up to " + to;
  return from + " reaches beside it to " + to + ": neither links the other";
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
  return LayerViolation(Layers(), from, to);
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

// The first SQL keyword a literal holds as a word of its own, or "": a
// statement's, or a clause's that would be glued onto one.
std::string SqlKeyword(const std::string& literal) {
  static const std::regex keyword(
      R"((^|[^A-Za-z0-9_])(SELECT|INSERT|UPDATE|DELETE|CREATE|DROP|ALTER|REPLACE|PRAGMA|VACUUM|ATTACH|WHERE|FROM|LIMIT)([^A-Za-z0-9_]|$))");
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
      {R"(QueryListRows(select + " LIMIT ?2", params);)", "LIMIT"},   // a clause glued on
      {R"(OrdersListWhere("状态=? AND 时间<?", {}); f(" WHERE 状态=?");)", "WHERE"},
      {R"(f(std::string(kColumns) + " FROM yhxx");)", "FROM"},
      {R"(f("LIMITED"); g("FROMAGE"); h("订单WHERE_列");)", ""},  // parts of words
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::string found;
    for (const std::string& literal : StringLiterals(c.code))
      if (found.empty()) found = SqlKeyword(literal);
    EXPECT_EQ(found, c.keyword);
  }
}

// The layers that own tables, and storage, whose classes run the owners'
// statements and a few generic ones of their own. The rest ask an owner.
const std::set<std::string>& SqlOwners() {
  static const std::set<std::string> owners = {"storage", "points", "shop"};
  return owners;
}

TEST(Layers, SqlOnlyWithTheTablesOwners) {
  const std::filesystem::path src = SourceDir();
  std::vector<std::string> found;
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".inc")) continue;
    const std::string relative = entry.path().lexically_relative(src).generic_string();
    if (SqlOwners().count(relative.substr(0, relative.find('/')))) continue;
    ++files;
    for (const std::string& literal : StringLiterals(ReadText(entry.path()))) {
      const std::string keyword = SqlKeyword(literal);
      if (!keyword.empty()) found.push_back(relative + ": " + keyword + " in \"" + literal + "\"");
    }
  }
  EXPECT_GT(files, 50) << "src/ not found at " << src;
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

// The settings file needs no database, and the database no settings file:
// both sit on platform, which holds the lock and the folder they share. The
// backups copy the database through storage and are the window's and the
// boundary's to start.
TEST(Layers, WhereTheSettingsAndTheBackupsSit) {
  struct Case {
    const char* from;
    const char* header;
    bool allowed;
  } cases[] = {
      {"settings/settings.cpp", "platform/plugin_lock.h", true},
      {"settings/settings.cpp", "platform/config_dir.h", true},
      {"settings/settings.cpp", "text/text_rules.h", true},
      {"settings/settings.cpp", "storage/sqlite_db.h", false},
      {"storage/database.cpp", "settings/settings.h", false},
      {"backups/backup.cpp", "storage/database_copy.h", true},
      {"backups/backup.cpp", "settings/settings.h", false},
      {"storage/database_copy.cpp", "backups/backup.h", false},
      {"shop/overdue_orders.cpp", "settings/settings.h", true},
      {"shop/orders.cpp", "backups/backup.h", false},
      {"chat/dispatcher.cpp", "backups/automatic_backups.h", false},
      {"window/pages/settings_page.cpp", "backups/backup.h", true},
      {"boundary/events.cpp", "backups/automatic_backups.h", true},
      {"platform/files_posix.cpp", "settings/profile_file.h", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.header);
    EXPECT_EQ(!Violation(c.from, c.header).has_value(), c.allowed);
  }
}

TEST(Layers, EveryIncludeUnderSrcReachesDown) {
  const std::filesystem::path src = SourceDir();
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

TEST(Layers, TheGraphFile) {
  struct Case {
    const char* text;
    const char* error;  // "" for a graph
  } cases[] = {
      {"# a comment\n\nlow:\nmid: low\r\ntop: mid low\n", ""},
      {"low:\ntop: mid\nmid: low\n", "layer top links mid, not named before it"},
      {"low: low\n", "layer low links low, not named before it"},
      {"low:\nlow:\n", "layer low is named twice"},
      {"low\n", "\"low\" is no \"layer: lower layers\" line"},
      {"Low:\n", "\"Low:\" is no \"layer: lower layers\" line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LayerGraph graph;
    EXPECT_EQ(ParseLayers(c.text, graph).value_or(""), c.error);
  }
  // The layers are exactly the folders of src/.
  std::set<std::string> folders;
  for (const auto& entry : std::filesystem::directory_iterator(SourceDir()))
    if (entry.is_directory()) folders.insert(entry.path().filename().string());
  std::set<std::string> layers;
  for (const auto& layer : Layers()) layers.insert(layer.first);
  EXPECT_EQ(layers, folders);
}

TEST(Layers, ReachingThroughTheGraph) {
  LayerGraph graph;
  ASSERT_FALSE(ParseLayers("low:\nleft: low\nright: low\ntop: left right\n", graph));
  struct Case {
    const char* from;
    const char* to;
    const char* why;  // "" when allowed
  } cases[] = {
      {"top", "left", ""},
      {"top", "low", ""},  // through the layers it links
      {"left", "left", ""},
      {"low", "left", "low reaches up to left"},
      {"left", "top", "left reaches up to top"},
      {"left", "right", "left reaches beside it to right: neither links the other"},
      {"top", "elsewhere", "folder elsewhere is no layer of src/layers.txt"},
      {"elsewhere", "low", "folder elsewhere is no layer of src/layers.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    EXPECT_EQ(LayerViolation(graph, c.from, c.to).value_or(""), c.why);
  }
}

// --- modules ---------------------------------------------------------------

// Each module (a header and its sources, by path below src/ without the
// extension) and the modules its files include.
using ModuleGraph = std::map<std::string, std::set<std::string>>;

// "settings/profile_file" of "settings/profile_file_win.cpp": a platform's
// source belongs to the header it implements, and a header named *_impl.h,
// the inside its sources share, to that module too.
std::string ModuleOf(const std::string& path) {
  std::string module = path.substr(0, path.rfind('.'));
  for (const std::string suffix : {"_posix", "_win", "_impl"})
    if (module.size() > suffix.size() && module.compare(module.size() - suffix.size(), suffix.size(), suffix) == 0)
      return module.substr(0, module.size() - suffix.size());
  return module;
}

// One cycle through each group of modules that reach each other: the group's
// first module, the shortest way round back to it (the first module again at
// the end). A module including its own header is no cycle.
std::vector<std::vector<std::string>> Cycles(const ModuleGraph& graph) {
  // The groups (strongly connected components), by Tarjan's walk.
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::vector<std::set<std::string>> groups;
  int next = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& m) {
    index[m] = low[m] = next++;
    stack.push_back(m);
    onStack.insert(m);
    auto edges = graph.find(m);
    if (edges != graph.end()) {
      for (const std::string& to : edges->second) {
        if (!index.count(to)) {
          visit(to);
          low[m] = std::min(low[m], low[to]);
        } else if (onStack.count(to)) {
          low[m] = std::min(low[m], index[to]);
        }
      }
    }
    if (low[m] != index[m]) return;
    std::set<std::string> group;
    std::string member;
    do {
      member = stack.back();
      stack.pop_back();
      onStack.erase(member);
      group.insert(member);
    } while (member != m);
    if (group.size() > 1) groups.push_back(group);
  };
  for (const auto& node : graph)
    if (!index.count(node.first)) visit(node.first);

  std::vector<std::vector<std::string>> cycles;
  for (const std::set<std::string>& group : groups) {
    // Breadth first from the group's first module, inside the group, until a
    // step leads back to it.
    const std::string& start = *group.begin();
    std::map<std::string, std::string> cameFrom;
    std::vector<std::string> queue = {start};
    std::string last;
    for (size_t i = 0; i < queue.size() && last.empty(); ++i) {
      for (const std::string& to : graph.at(queue[i])) {
        if (!group.count(to) || to == queue[i]) continue;
        if (to == start) {
          last = queue[i];
          break;
        }
        if (cameFrom.emplace(to, queue[i]).second) queue.push_back(to);
      }
    }
    std::vector<std::string> cycle = {start};
    for (std::string m = last; m != start; m = cameFrom.at(m)) cycle.push_back(m);
    cycle.push_back(start);
    std::reverse(cycle.begin(), cycle.end());
    cycles.push_back(cycle);
  }
  return cycles;
}

std::string Named(const std::vector<std::string>& cycle) {
  std::string named;
  for (const std::string& m : cycle) named += (named.empty() ? "" : " -> ") + m;
  return named;
}

TEST(Layers, FindingModuleCycles) {
  struct Case {
    const char* what;
    ModuleGraph graph;
    std::vector<std::string> cycles;
  } cases[] = {
      {"none", {{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}}, {}},
      {"a self include", {{"a", {"a", "b"}}, {"b", {}}}, {}},
      {"a self include in a cycle", {{"a", {"a", "b"}}, {"b", {"b", "a"}}}, {"a -> b -> a"}},
      {"two", {{"a", {"b"}}, {"b", {"a", "c"}}, {"c", {}}}, {"a -> b -> a"}},
      {"three", {{"x", {"c"}}, {"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}, {"a -> b -> c -> a"}},
      // The shortest way round is named, in a group that has longer ones too.
      {"three with a short cut", {{"a", {"b"}}, {"b", {"c", "a"}}, {"c", {"a"}}}, {"a -> b -> a"}},
      {"two apart", {{"a", {"b"}}, {"b", {"a"}}, {"c", {"d"}}, {"d", {"c", "a"}}}, {"a -> b -> a", "c -> d -> c"}},
      {"to a module outside the graph", {{"a", {"zzz"}}}, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto& node : ModuleGraph(c.graph))
      for (const std::string& to : node.second) c.graph[to];  // every module a node
    std::vector<std::string> named;
    for (const auto& cycle : Cycles(c.graph)) named.push_back(Named(cycle));
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, c.cycles);
  }
  struct Path {
    const char* path;
    const char* module;
  } paths[] = {
      {"settings/profile_file_win.cpp", "settings/profile_file"},
      {"settings/profile_file_posix.cpp", "settings/profile_file"},
      {"settings/profile_file.h", "settings/profile_file"},
      {"window/win32/support.cpp", "window/win32/support"},
      {"window/win32/native_controls_impl.h", "window/win32/native_controls"},
      {"host/cover_icon.inc", "host/cover_icon"},
  };
  for (const Path& p : paths) EXPECT_EQ(ModuleOf(p.path), p.module);
}

TEST(Layers, NoModuleReachesItselfThroughOthers) {
  const std::filesystem::path src = SourceDir();
  const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::map<std::string, std::vector<std::string>> includes;  // file below src/, its includes
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".inc")) continue;
    const std::string relative = entry.path().lexically_relative(src).generic_string();
    std::vector<std::string>& found = includes[relative];
    std::istringstream lines(ReadText(entry.path()));
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
      if (!std::regex_search(line, match, include)) continue;
      // A name without a folder is beside the file.
      const std::string header = match[1].str();
      const size_t folder = relative.rfind('/');
      found.push_back(header.find('/') == std::string::npos && folder != std::string::npos
                          ? relative.substr(0, folder + 1) + header
                          : header);
    }
  }
  ModuleGraph graph;
  for (const auto& file : includes) graph[ModuleOf(file.first)];
  // Generated and outside headers are no module of src/.
  for (const auto& file : includes)
    for (const std::string& header : file.second)
      if (includes.count(header)) graph[ModuleOf(file.first)].insert(ModuleOf(header));
  EXPECT_GT(graph.size(), 100u) << "src/ not found at " << src;
  for (const auto& cycle : Cycles(graph)) ADD_FAILURE() << "modules include each other: " << Named(cycle);
}

// Win32 headers stay in the native backend's room and in the OS seams' files
// named *_win, so everything else builds and runs the same on Linux.
TEST(Layers, WindowsHeadersOnlyInTheNativeRooms) {
  const std::filesystem::path src = SourceDir();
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
  const std::filesystem::path src = SourceDir();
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
