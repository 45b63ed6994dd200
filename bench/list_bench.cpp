// Showing the users, card-key and orders pages of a shop with 1,000,000 rows
// in each table, as the operator does (headless window, real time), and the
// memory each list then holds: its rows copied aside on disk, read as they are
// shown, against the same rows held in the process (the baseline, measured in
// the same run). The texts are as long as a real shop's. Goals, printed at the
// end: a list of a million rows costs at most 40 MB, and a page shows in no
// more time than with its rows held.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "recorder.h"
#include "window/pages/table_rows.h"
#include "window_shop.h"

namespace quorvel {
namespace {

constexpr int kRows = 1000000;
// UTF-8, as the file holds them (the sources are compiled to GBK).
const char kOrdersTableUtf8[] = "\xE8\xAE\xA2\xE5\x8D\x95\xE5\x88\x97\xE8\xA1\xA8";  // 订单列表
const char kDoneUtf8[] = "\xE5\xB7\xB2\xE5\xAE\x8C\xE6\x88\x90";                      // 已完成
const char kUnusedUtf8[] = "\xE6\x9C\xAA\xE4\xBD\xBF\xE7\x94\xA8";                    // 未使用
const char kUserUtf8[] = "\xE7\x94\xA8\xE6\x88\xB7";                                  // 用户
const char kProductUtf8[] = "\xE8\xA7\x86\xE9\xA2\x91\xE4\xBC\x9A\xE5\x91\x98\xE6\x9C\x88\xE5\x8D\xA1";  // 视频会员月卡

// Texts of a real shop's length: a 19-character wxid, a nickname of two
// Chinese characters and digits, a 16-character card key, a full order time.
std::string Wxid(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "wxid_%014llx", static_cast<unsigned long long>(i) * 2654435761ULL);
  return text;
}
std::string Nickname(int i) { return kUserUtf8 + std::to_string(i); }
std::string Key(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "TOVU%012llX", static_cast<unsigned long long>(i) * 40503ULL + 77);
  return text;
}
std::string Code(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "C%07X", static_cast<unsigned>((i * 7919LL) % 0x10000000));
  return text;
}

bool FillShop(sqlite3* db) {
  sqlite3_stmt* user = nullptr;
  sqlite3_stmt* key = nullptr;
  sqlite3_stmt* order = nullptr;
  bool ok =
      sqlite3_prepare_v2(db, "INSERT INTO yhxx(wxid,name,jf,zt) VALUES(?1,?2,?3,'')", -1, &user, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, (std::string("INSERT INTO kmxx VALUES(?1,'100','") + kUnusedUtf8 + "','','')").c_str(), -1,
                         &key, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db,
                         (std::string("INSERT INTO ") + kOrdersTableUtf8 + " VALUES(?1,?2,'" + kProductUtf8 +
                          "','30',?3,'" + kDoneUtf8 + "',?4)")
                             .c_str(),
                         -1, &order, nullptr) == SQLITE_OK;
  for (int i = 0; ok && i < kRows; ++i) {
    const std::string wxid = Wxid(i), name = Nickname(i);
    BindText(user, 1, wxid);
    BindText(user, 2, name);
    BindText(user, 3, std::to_string(i % 100000));
    BindText(key, 1, Key(i));
    BindText(order, 1, wxid);
    BindText(order, 2, name);
    BindText(order, 3, Code(i));
    // 2026年12月13日..时..分..秒
    BindText(order, 4, "2026\xE5\xB9\xB4" "12\xE6\x9C\x88" "13\xE6\x97\xA5" + std::to_string(i % 24) + "\xE6\x97\xB6" +
                           std::to_string(i % 60) + "\xE5\x88\x86" + std::to_string(i % 59 + 1) + "\xE7\xA7\x92");
    ok = StepInsert(user) && StepInsert(key) && StepInsert(order);
  }
  sqlite3_finalize(user);
  sqlite3_finalize(key);
  sqlite3_finalize(order);
  return ok;
}

WindowShop& Data() {
  static WindowShop shop(FillShop);
  return shop;
}

// The heap the process has in use, in MB: what a list holds, whether the
// allocator kept freed memory for later or not.
double HeapMb() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / 1e6;
}

struct ListCase {
  const char* list;
  int page;
  const char* select;  // what the page reads, for the baseline
  int columns;
};

const ListCase kUsers{"超级列表框_用户", 1, "SELECT wxid,name,jf,zt FROM yhxx ORDER BY rowid", 4};
const ListCase kKeys{"超级列表框_卡密", 3, "SELECT km,mr,zt,wxid,name FROM kmxx ORDER BY rowid", 5};
const ListCase kOrders{"超级列表框_订单", 4,
                       "SELECT 微信id,微信昵称,订单名称,订单价格,邀请码,状态,时间 FROM 订单列表 ORDER BY rowid", 7};

// Memory a list held after its last fill, by benchmark name.
std::map<std::string, double>& HeldMb() {
  static std::map<std::string, double> held;
  return held;
}

// The page as the operator shows it: its list emptied first, so the visit
// fills it (the orders page fills on every visit). The growth of the heap
// while the list holds its rows (the most of any run) is kept for the summary.
void ShowPage(benchmark::State& state, const ListCase& c, const std::string& name) {
  WindowShop& shop = Data();
  if (!shop.Ok()) state.SkipWithError("the shop file could not be built");
  double grown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    shop.Ui().ClearList(c.list);
    shop.Ui().OperateSelectPage(0);
    const double before = HeapMb();
    state.ResumeTiming();
    shop.Ui().OperateSelectPage(c.page);
    shop.Window().Settle();
    state.PauseTiming();
    grown = std::max(grown, HeapMb() - before);
    // The last row is read as a scroll to the end would.
    const bool right = shop.Ui().RowCount(c.list) == kRows && shop.Ui().Row(c.list, kRows - 1)[0] == "1000000";
    state.ResumeTiming();
    if (!right) {
      state.SkipWithError("the list does not show every row");
      break;
    }
  }
  HeldMb()[name] = grown;
  state.counters["held_MB"] = grown;
}

// The baseline: the same rows read into memory and shown from there.
void HoldRows(benchmark::State& state, const ListCase& c, const std::string& name) {
  WindowShop& shop = Data();
  if (!shop.Ok()) state.SkipWithError("the shop file could not be built");
  double grown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    shop.Ui().ClearList(c.list);
    const double before = HeapMb();
    state.ResumeTiming();
    ListRows rows;
    const bool read = static_cast<bool>(QueryListRows(c.select, {}, c.columns, rows));
    shop.Ui().SetRows(c.list, std::move(rows));
    state.PauseTiming();
    grown = std::max(grown, HeapMb() - before);
    const bool right = read && shop.Ui().RowCount(c.list) == kRows;
    state.ResumeTiming();
    if (!right) {
      state.SkipWithError("the rows could not be read");
      break;
    }
  }
  HeldMb()[name] = grown;
  state.counters["held_MB"] = grown;
  shop.Ui().ClearList(c.list);
}

void BM_ShowUsers(benchmark::State& state) { ShowPage(state, kUsers, "BM_ShowUsers"); }
void BM_ShowCardKeys(benchmark::State& state) { ShowPage(state, kKeys, "BM_ShowCardKeys"); }
void BM_ShowOrders(benchmark::State& state) { ShowPage(state, kOrders, "BM_ShowOrders"); }
void BM_HeldUsers(benchmark::State& state) { HoldRows(state, kUsers, "BM_HeldUsers"); }
void BM_HeldCardKeys(benchmark::State& state) { HoldRows(state, kKeys, "BM_HeldCardKeys"); }
void BM_HeldOrders(benchmark::State& state) { HoldRows(state, kOrders, "BM_HeldOrders"); }

// The lists on disk first: memory a held list gives back may stay with the
// process, and would hide what the next list costs.
#define LIST_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
LIST_BENCH(BM_ShowUsers);
LIST_BENCH(BM_ShowCardKeys);
LIST_BENCH(BM_ShowOrders);
LIST_BENCH(BM_HeldUsers);
LIST_BENCH(BM_HeldCardKeys);
LIST_BENCH(BM_HeldOrders);

int Summarise(const Recorder& r) {
  const std::string suffix = "/iterations:3/real_time";
  std::printf("\n1,000,000 rows in each list (real time; memory the list holds)\n");
  bool pass = true;
  const char* names[][3] = {{"users", "BM_ShowUsers", "BM_HeldUsers"},
                            {"card keys", "BM_ShowCardKeys", "BM_HeldCardKeys"},
                            {"orders", "BM_ShowOrders", "BM_HeldOrders"}};
  for (const auto& [what, shown, held] : names) {
    const std::string a = shown + suffix, b = held + suffix;
    auto ta = r.realSeconds.find(a), tb = r.realSeconds.find(b);
    if (ta == r.realSeconds.end() || tb == r.realSeconds.end()) {
      std::printf("%-10s (not measured)\n", what);
      pass = false;
      continue;
    }
    const double ma = HeldMb()[shown], mb = HeldMb()[held];
    const bool ok = ma <= 40.0 && ta->second <= tb->second * 1.1;
    std::printf("%-10s shown %6.2f s, %6.1f MB | held in memory %6.2f s, %6.1f MB | time %.2fx, memory %.3fx  %s\n",
                what, ta->second, ma, tb->second, mb, ta->second / tb->second, mb > 0 ? ma / mb : 0.0,
                ok ? "PASS" : "FAIL");
    pass &= ok;
  }
  std::printf("List goals (<= 40 MB a million rows, no slower than held rows): %s\n", pass ? "PASS" : "FAIL");
  return 0;  // a missed goal is reported, not an error of the run
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  return quorvel::RunBenchmarks(argc, argv, [] { quorvel::Data(); }, quorvel::Summarise);
}
