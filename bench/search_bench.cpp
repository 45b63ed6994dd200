// Finding users and orders by a part of their texts in a shop of 1,000,000
// users and 1,000,000 orders, as the operator does it: the menu item, the
// typed part, the list showing what matched (headless window, real time).
// Beside it the statement alone, written two ways (LIKE against
// instr(lower(...))), and a plain read of the same columns as the baseline a
// search without an index cannot beat. Goals, printed at the end: either
// search answers in under 1 s, one that finds a single row (the whole table
// read) and one that every row matches (it lists the first 1,000 and stops).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "recorder.h"
#include "window/pages/list_search.h"
#include "window_shop.h"

namespace quorvel {
namespace {

constexpr int kRows = 1000000;
// UTF-8, as the file holds them (the sources are compiled to GBK).
const char kOrdersTableUtf8[] = "\xE8\xAE\xA2\xE5\x8D\x95\xE5\x88\x97\xE8\xA1\xA8";  // 订单列表
const char kDoneUtf8[] = "\xE5\xB7\xB2\xE5\xAE\x8C\xE6\x88\x90";                      // 已完成

std::string Wxid(int i) { return "wxid_" + std::to_string(1000000 + i); }
// Letters in both cases, so the search folds case on every row.
std::string Nickname(int i) { return (i % 2 ? "Nick" : "nick") + std::to_string(i); }
std::string Code(int i) {
  char code[16];
  std::snprintf(code, sizeof code, "CODE%06X", static_cast<unsigned>((i * 7919LL) % 0x1000000));
  return code;
}

// Users and orders, row i of each for the same account.
bool FillShop(sqlite3* db) {
  sqlite3_stmt* user = nullptr;
  sqlite3_stmt* order = nullptr;
  bool ok = sqlite3_prepare_v2(db, "INSERT INTO yhxx(wxid,name,jf) VALUES(?1,?2,'100')", -1, &user, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db,
                               (std::string("INSERT INTO ") + kOrdersTableUtf8 + " VALUES(?1,?2,'A','10',?3,'" +
                                kDoneUtf8 + "','2026')")
                                   .c_str(),
                               -1, &order, nullptr) == SQLITE_OK;
  for (int i = 0; ok && i < kRows; ++i) {
    const std::string wxid = Wxid(i), name = Nickname(i);
    BindText(user, 1, wxid);
    BindText(user, 2, name);
    BindText(order, 1, wxid);
    BindText(order, 2, name);
    BindText(order, 3, Code(i));
    ok = StepInsert(user) && StepInsert(order);
  }
  sqlite3_finalize(user);
  sqlite3_finalize(order);
  return ok;
}

WindowShop& Data() {
  static WindowShop shop(FillShop);
  return shop;
}

// --- through the window ----------------------------------------------------------

void Search(benchmark::State& state, const char* list, const char* item, const std::string& part, size_t rows) {
  WindowShop& shop = Data();
  if (!shop.Ok()) state.SkipWithError("the shop file could not be built");
  for (auto _ : state) {
    shop.Ui().QueueAnswer(true, part);
    const bool chosen = shop.Ui().OperateMenu(list, item).empty();
    shop.Window().Settle();
    state.PauseTiming();
    const bool right = chosen && static_cast<size_t>(shop.Ui().RowCount(list)) == rows;
    shop.Ui().TakeShown();
    state.ResumeTiming();
    if (!right) {
      state.SkipWithError("the menu item is missing or found the wrong number of rows");
      break;
    }
  }
}

// One user: nick123456 (typed in other case).
void BM_FindUsers_Window_OneRow(benchmark::State& state) { Search(state, "超级列表框_用户", "查找用户", "NICK123456", 1); }
// One order, by a part of its code.
void BM_FindOrders_Window_OneRow(benchmark::State& state) {
  Search(state, "超级列表框_订单", "查找订单", Code(424242).substr(2), 1);
}
// Every row holds "wxid_": the first rows a search lists.
void BM_FindUsers_Window_EveryRow(benchmark::State& state) {
  Search(state, "超级列表框_用户", "查找用户", "wxid_", kMaxFoundRows);
}
void BM_FindOrders_Window_EveryRow(benchmark::State& state) {
  Search(state, "超级列表框_订单", "查找订单", "wxid_", kMaxFoundRows);
}

// --- the statement alone, on the C API ---------------------------------------------

void Count(benchmark::State& state, const std::string& sql, const std::string& bound, int expected) {
  WindowShop& shop = Data();
  sqlite3* db = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    db = PluginDb().Handle();
  }
  sqlite3_stmt* stmt = nullptr;
  if (!shop.Ok() || sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    state.SkipWithError("prepare failed");
    return;
  }
  if (!bound.empty()) sqlite3_bind_text(stmt, 1, bound.c_str(), -1, SQLITE_TRANSIENT);
  for (auto _ : state) {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    int count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_reset(stmt);
    if (count != expected) state.SkipWithError("wrong count");
  }
  sqlite3_finalize(stmt);
}

void BM_UserSql_Like(benchmark::State& state) {
  Count(state, "SELECT count(*) FROM yhxx WHERE wxid LIKE ?1 ESCAPE '\\' OR name LIKE ?1 ESCAPE '\\'", "%NICK123456%", 1);
}
void BM_UserSql_InstrLower(benchmark::State& state) {
  Count(state, "SELECT count(*) FROM yhxx WHERE instr(lower(wxid),lower(?1))>0 OR instr(lower(name),lower(?1))>0",
        "NICK123456", 1);
}
// Both columns read once, no test: the floor of any search without an index.
void BM_UserSql_ReadBaseline(benchmark::State& state) {
  Count(state, "SELECT count(*) FROM yhxx WHERE length(wxid)+length(name)<0", "", 0);
}

#define SEARCH_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()
SEARCH_BENCH(BM_FindUsers_Window_OneRow)->Iterations(5);
SEARCH_BENCH(BM_FindOrders_Window_OneRow)->Iterations(5);
SEARCH_BENCH(BM_FindUsers_Window_EveryRow)->Iterations(5);
SEARCH_BENCH(BM_FindOrders_Window_EveryRow)->Iterations(5);
SEARCH_BENCH(BM_UserSql_Like)->Iterations(5);
SEARCH_BENCH(BM_UserSql_InstrLower)->Iterations(5);
SEARCH_BENCH(BM_UserSql_ReadBaseline)->Iterations(5);

double Seconds(const Recorder& r, const std::string& name) {
  auto it = r.realSeconds.find(name);
  return it == r.realSeconds.end() ? -1 : it->second;
}

bool Goal(const Recorder& r, const char* what, const std::string& name) {
  double s = Seconds(r, name);
  bool pass = s >= 0 && s < 1.0;
  std::printf("%-52s %8.3f s  goal < 1 s  %s\n", what, s, pass ? "PASS" : "FAIL");
  return pass;
}

void Ratio(const Recorder& r, const char* what, const std::string& a, const std::string& b) {
  double x = Seconds(r, a), y = Seconds(r, b);
  if (x < 0 || y <= 0) {
    std::printf("%-52s (not measured)\n", what);
    return;
  }
  std::printf("%-52s %8.2fx\n", what, x / y);
}

int Summarise(const Recorder& r) {
  const std::string five = "/iterations:5/real_time";
  std::printf("\n1,000,000 users and 1,000,000 orders (real time)\n");
  bool pass = Goal(r, "find one user among 1M through the window", "BM_FindUsers_Window_OneRow" + five);
  pass &= Goal(r, "find one order among 1M through the window", "BM_FindOrders_Window_OneRow" + five);
  pass &= Goal(r, "find a part every user holds (1000 listed)", "BM_FindUsers_Window_EveryRow" + five);
  pass &= Goal(r, "find a part every order holds (1000 listed)", "BM_FindOrders_Window_EveryRow" + five);
  Ratio(r, "LIKE / instr(lower()) on the same search", "BM_UserSql_Like" + five, "BM_UserSql_InstrLower" + five);
  Ratio(r, "LIKE / reading both columns once", "BM_UserSql_Like" + five, "BM_UserSql_ReadBaseline" + five);
  Ratio(r, "window search / its statement alone", "BM_FindUsers_Window_OneRow" + five, "BM_UserSql_Like" + five);
  std::printf("Search goals: %s\n", pass ? "PASS" : "FAIL");
  return 0;  // a missed goal is reported, not an error of the run
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  return quorvel::RunBenchmarks(argc, argv, [] { quorvel::Data(); }, quorvel::Summarise);
}
