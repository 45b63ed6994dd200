// "经营统计" on a shop of 1,000,000 users, 3,000,000 ledger rows and
// 1,000,000 orders spread over the last year: from the menu item to the
// figures shown (headless window, real time), the figures read alone, and
// one plain read of the ledger as the baseline (the all-time sums cannot
// cost less). Goal, printed at the end: the window opens in under 1 s.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/code_page.h"
#include "shop/figure_totals_check.h"
#include "shop/shop_figures.h"
#include "shop/shop_database.h"
#include "points/stored_points.h"
#include "recorder.h"
#include "text/text_rules.h"
#include "window_shop.h"

namespace quorvel {
namespace {

constexpr int kUsers = 1000000;
constexpr int kLedgerRows = 3000000;
constexpr int kOrders = 1000000;
constexpr int kDaysSpread = 365;

// The rows' time texts as the plug-in writes them, UTF-8 as the file holds them.
std::vector<std::string> DayTexts() {
  std::vector<std::string> days;
  const LocalDateTime today = NowLocal();
  for (int back = 0; back < kDaysSpread; ++back) {
    LocalDateTime t = DaysBefore(today, back);
    t.hour = 9 + back % 12;
    t.minute = back % 60;
    days.push_back(GbkToUtf8Lossy(TimeText(t)));
  }
  return days;
}

// Users, ledger rows of the four kinds that count and orders of the three
// statuses, spread over the days of the last year.
bool FillShop(sqlite3* db) {
  const std::vector<std::string> days = DayTexts();
  std::vector<std::string> kinds, statuses;
  for (const char* k : {"转账充值", "卡密充值", "下单扣除", "失败退款"}) kinds.push_back(GbkToUtf8Lossy(k));
  for (const char* s : {"进行中", "已完成", "已失败"}) statuses.push_back(GbkToUtf8Lossy(s));
  sqlite3_stmt* user = nullptr;
  sqlite3_stmt* ledger = nullptr;
  sqlite3_stmt* order = nullptr;
  bool ok =
      sqlite3_prepare_v2(db, "INSERT INTO yhxx(wxid,name,jf) VALUES(?1,'nick','100')", -1, &user, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "INSERT INTO jfmx(wxid,bd,ye,lx,gl,sj) VALUES(?1,?2,'0',?3,?4,?5)", -1, &ledger, nullptr) ==
          SQLITE_OK &&
      sqlite3_prepare_v2(db, GbkToUtf8Lossy("INSERT INTO 订单列表 VALUES(?1,'nick','A','10',?2,?3,?4)").c_str(), -1,
                         &order, nullptr) == SQLITE_OK;
  for (int i = 0; ok && i < kUsers; ++i) {
    BindText(user, 1, "wxid_" + std::to_string(1000000 + i));
    ok = StepInsert(user);
  }
  for (int i = 0; ok && i < kLedgerRows; ++i) {
    const int kind = i % 4;
    BindText(ledger, 1, "wxid_" + std::to_string(1000000 + i % kUsers));
    BindText(ledger, 2, kind == 2 ? "-10" : "10");
    BindText(ledger, 3, kinds[static_cast<size_t>(kind)]);
    BindText(ledger, 4, kind == 0 ? "1.5" : "C" + std::to_string(i));
    BindText(ledger, 5, days[static_cast<size_t>(i % kDaysSpread)]);
    ok = StepInsert(ledger);
  }
  for (int i = 0; ok && i < kOrders; ++i) {
    BindText(order, 1, "wxid_" + std::to_string(1000000 + i));
    BindText(order, 2, "C" + std::to_string(i));
    BindText(order, 3, statuses[static_cast<size_t>(i % 3)]);
    BindText(order, 4, days[static_cast<size_t>(i % kDaysSpread)]);
    ok = StepInsert(order);
  }
  sqlite3_finalize(user);
  sqlite3_finalize(ledger);
  sqlite3_finalize(order);
  return ok;
}

WindowShop& Data() {
  static WindowShop shop(FillShop);
  return shop;
}

void BM_Statistics_Window(benchmark::State& state) {
  WindowShop& shop = Data();
  if (!shop.Ok()) state.SkipWithError("the shop file could not be built");
  for (auto _ : state) {
    // The figures are read on a worker and shown when it hands them back.
    const bool chosen = shop.Ui().OperateMenu("超级列表框_订单", "经营统计").empty();
    shop.Window().Settle();
    state.PauseTiming();
    Controls* stats = shop.Window().StatisticsUi();
    const bool right = chosen && stats && stats->Rows("超级列表框_经营统计").size() == 4 &&
                       stats->Rows("超级列表框_经营统计")[3][3] == std::to_string(kOrders);
    state.ResumeTiming();
    if (!right) {
      static std::string why;
      why = "the figures are not shown or wrong:";
      if (stats) {
        for (const auto& row : stats->Rows("超级列表框_经营统计")) {
          for (const std::string& cell : row) why += " " + cell;
          why += " /";
        }
      }
      state.SkipWithError(why.c_str());
      break;
    }
  }
}

void BM_Statistics_FiguresAlone(benchmark::State& state) {
  if (!Data().Ok()) state.SkipWithError("the shop file could not be built");
  for (auto _ : state) {
    ShopFigures figures = ReadShopFigures(NowLocal());
    if (!figures.read || figures.users != kUsers) {
      state.SkipWithError("figures not read");
      break;
    }
    benchmark::DoNotOptimize(figures);
  }
}

// Every ledger row read once, no sums: the floor of the all-time figures.
void BM_LedgerRead_Baseline(benchmark::State& state) {
  if (!Data().Ok()) state.SkipWithError("the shop file could not be built");
  for (auto _ : state) {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(PluginDb().Handle(), "SELECT count(*) FROM jfmx WHERE length(gl)<0", -1, &s, nullptr);
    const bool ok = s && sqlite3_step(s) == SQLITE_ROW;
    sqlite3_finalize(s);
    if (!ok) {
      state.SkipWithError("the ledger could not be read");
      break;
    }
  }
}

// What the users hold: each balance read as chat reads it, against SQL's own
// cast of the same column (which misreads full-width and out-of-range texts).
bool SumBalances(const char* sql) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  sqlite3* db = PluginDb().Handle();
  sqlite3_stmt* s = nullptr;
  const bool ok = RegisterStoredPoints(PluginDb()) && sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK &&
                  sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int64(s, 0) == int64_t{kUsers} * 100;
  sqlite3_finalize(s);
  return ok;
}

void BM_PointsHeld_AsChatReads(benchmark::State& state) {
  if (!Data().Ok()) state.SkipWithError("the shop file could not be built");
  for (auto _ : state) {
    if (!SumBalances("SELECT sum(stored_points(jf)) FROM yhxx")) {
      state.SkipWithError("the balances could not be summed");
      break;
    }
  }
}

void BM_PointsHeld_Cast_Baseline(benchmark::State& state) {
  if (!Data().Ok()) state.SkipWithError("the shop file could not be built");
  for (auto _ : state) {
    if (!SumBalances("SELECT sum(CAST(jf AS INTEGER)) FROM yhxx")) {
      state.SkipWithError("the balances could not be summed");
      break;
    }
  }
}

// The figures' daily totals on the same file: their check at EventEnable,
// beside the books check, and their making at the first open of a file from
// before them (the figures' indexes in place, no totals), which drops those
// indexes. Last: it makes the file over.
void BM_FigureTotals_Check(benchmark::State& state) {
  if (!Data().Ok()) state.SkipWithError("the shop file could not be built");
  FigureTotalsReport report;
  for (auto _ : state) report = CheckFigureTotals();
  if (!report.checked || report.differing != 0) state.SkipWithError("the totals are not what the rows say");
}

void BM_FigureTotals_AddedAtOpen(benchmark::State& state) {
  if (!Data().Ok()) state.SkipWithError("the shop file could not be built");
  for (auto _ : state) {
    state.PauseTiming();
    {
      std::lock_guard<std::recursive_mutex> lock(PluginLock());
      for (const char* statement :
           {"DROP TRIGGER jfrhz_add", "DROP TRIGGER jfrhz_change", "DROP TRIGGER jfrhz_remove", "DROP TABLE jfrhz",
            "DROP TRIGGER ddrhz_add", "DROP TRIGGER ddrhz_change", "DROP TRIGGER ddrhz_remove", "DROP TABLE ddrhz",
            "CREATE INDEX idx_jfmx_sj ON jfmx(sj,lx,bd,gl)", "CREATE INDEX idx_jfmx_lx ON jfmx(lx,bd,gl)",
            "CREATE INDEX idx_order_time ON 订单列表(时间,状态)"}) {
        if (!PluginDb().Execute(statement)) return state.SkipWithError("the file from before could not be made");
      }
      PluginDb().Close();
    }
    state.ResumeTiming();
    const bool opened = static_cast<bool>(OpenDatabase(ConfigDir()));
    state.PauseTiming();
    const FigureTotalsReport report = CheckFigureTotals();
    if (!opened || !report.checked || report.differing != 0) state.SkipWithError("the totals are not what the rows say");
    state.ResumeTiming();
  }
}

BENCHMARK(BM_Statistics_Window)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Statistics_FiguresAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LedgerRead_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PointsHeld_AsChatReads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PointsHeld_Cast_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FigureTotals_Check)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FigureTotals_AddedAtOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int Summarise(const Recorder& r) {
  const std::string suffix = "/iterations:5/real_time";
  auto seconds = [&](const std::string& name) {
    auto it = r.realSeconds.find(name + suffix);
    return it == r.realSeconds.end() ? -1.0 : it->second;
  };
  const double window = seconds("BM_Statistics_Window"), alone = seconds("BM_Statistics_FiguresAlone"),
               baseline = seconds("BM_LedgerRead_Baseline"), held = seconds("BM_PointsHeld_AsChatReads"),
               cast = seconds("BM_PointsHeld_Cast_Baseline");
  std::printf("\n1,000,000 users, 3,000,000 ledger rows, 1,000,000 orders (real time)\n");
  const bool pass = window >= 0 && window < 1.0;
  std::printf("%-52s %8.3f s  goal < 1 s  %s\n", "open the figures window (menu to figures shown)", window, pass ? "PASS" : "FAIL");
  if (alone > 0 && baseline > 0)
    std::printf("%-52s %8.2fx\n", "figures / one plain read of the ledger", alone / baseline);
  if (held > 0 && cast > 0)
    std::printf("%-52s %8.3f s  %.2fx\n", "points held, read as chat reads them / SQL's cast", held, held / cast);
  bool totalsPass = true;
  for (const auto& [bench, what, goal] :
       {std::tuple<const char*, const char*, double>{"BM_FigureTotals_Check", "figures' daily totals checked (enable)", 2.0},
        {"BM_FigureTotals_AddedAtOpen", "daily totals added to a file from before", 5.0}}) {
    auto it = r.realSeconds.find(std::string(bench) + "/iterations:1/real_time");
    const bool ok = it != r.realSeconds.end() && it->second < goal;
    if (it == r.realSeconds.end()) {
      std::printf("%-52s (not measured)\n", what);
    } else {
      std::printf("%-52s %8.3f s  goal < %.0f s  %s\n", what, it->second, goal, ok ? "PASS" : "FAIL");
    }
    totalsPass &= ok;
  }
  std::printf("Statistics goals: %s\n", pass && totalsPass ? "PASS" : "FAIL");
  return 0;  // a missed goal is reported, not an error of the run
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  return quorvel::RunBenchmarks(argc, argv, [] { quorvel::Data(); }, quorvel::Summarise);
}
