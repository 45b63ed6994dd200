// "超时订单" on the orders page of a shop with 1,000,000 orders, as the
// operator chooses it (headless window, real time): every order in progress
// has its time read by time_text_seconds and compared. Baselines measured in
// the same run on the same file: "全部订单" (a million rows listed) and
// "进行中订单" (the same orders in progress, no time read). Two mixes: a
// shop's usual one (2% in progress, nearly all of them overdue) and the worst
// one (every order in progress and overdue: a million times read, a million
// rows listed). Goal, printed at the end: the item lists in under 1 s.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/clock.h"
#include "platform/code_page.h"
#include "recorder.h"
#include "shop/overdue_orders.h"
#include "window_shop.h"

namespace quorvel {
namespace {

constexpr int kRows = 1000000;
// UTF-8, as the file holds them (the sources are compiled to GBK).
const char kOrdersTableUtf8[] = "\xE8\xAE\xA2\xE5\x8D\x95\xE5\x88\x97\xE8\xA1\xA8";  // 订单列表
const char kInProgressUtf8[] = "\xE8\xBF\x9B\xE8\xA1\x8C\xE4\xB8\xAD";                // 进行中
const char kDoneUtf8[] = "\xE5\xB7\xB2\xE5\xAE\x8C\xE6\x88\x90";                      // 已完成
const char kStatusUtf8[] = "\xE7\x8A\xB6\xE6\x80\x81";                                // 状态
const char kStatusBox[] = "组合框_订单状态";
const char kList[] = "超级列表框_订单";

// Order i was taken 5 seconds after order i-1, from 2026年1月1日 on: the
// million span 58 days, in every form TimeText writes.
LocalDateTime TakenAt(int i) {
  int64_t s = int64_t{i} * 5;
  LocalDateTime t{2026, 1, 1, 0, 0, 0};
  t.second = static_cast<int>(s % 60);
  t.minute = static_cast<int>(s / 60 % 60);
  t.hour = static_cast<int>(s / 3600 % 24);
  int day = static_cast<int>(s / 86400);  // 0..57: January, then February
  t.month = day < 31 ? 1 : 2;
  t.day = day < 31 ? day + 1 : day - 30;
  return t;
}
// 15 hours after the last order: at 24 hours all but the last 9 hours' orders
// are overdue.
const LocalDateTime kNow{2026, 2, 28, 12, 0, 0};

bool FillShop(sqlite3* db) {
  sqlite3_stmt* order = nullptr;
  bool ok = sqlite3_prepare_v2(db,
                               (std::string("INSERT INTO ") + kOrdersTableUtf8 +
                                " VALUES(?1,'nick','A','10',?2,?3,?4)")
                                   .c_str(),
                               -1, &order, nullptr) == SQLITE_OK;
  for (int i = 0; ok && i < kRows; ++i) {
    std::string time;
    char code[16];
    std::snprintf(code, sizeof code, "C%07X", static_cast<unsigned>((i * 7919LL) % 0x10000000));
    ok = GbkToUtf8(TimeText(TakenAt(i)), time);
    BindText(order, 1, "wxid_" + std::to_string(1000000 + i));
    BindText(order, 2, code);
    BindText(order, 3, i % 50 == 0 ? kInProgressUtf8 : kDoneUtf8);
    BindText(order, 4, time);
    ok = ok && StepInsert(order);
  }
  sqlite3_finalize(order);
  return ok;
}

WindowShop& Data() {
  static WindowShop shop(FillShop);
  return shop;
}

int64_t Overdue() {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  int64_t count = -1;
  return CountOverdueOrders(kNow, 24, count) ? count : -1;
}

// The item chosen as the operator chooses it, from "已失败订单" (none failed),
// until its rows are listed.
void Choose(benchmark::State& state, int item) {
  WindowShop& shop = Data();
  if (!shop.Ok()) state.SkipWithError("the shop file could not be built");
  FixNowLocalForTests(kNow);
  shop.Ui().OperateSelectPage(4);
  shop.Window().Settle();
  const int64_t expected = item == 4 ? Overdue() : -1;
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    shop.Ui().OperateChoose(kStatusBox, 3);
    shop.Window().Settle();
    shop.Ui().ClearList(kList);
    state.ResumeTiming();
    shop.Ui().OperateChoose(kStatusBox, item);
    shop.Window().Settle();
    state.PauseTiming();
    rows = shop.Ui().RowCount(kList);
    const bool right = rows > 0 && (expected < 0 || rows == expected);
    state.ResumeTiming();
    if (!right) {
      state.SkipWithError("the list does not show the rows it should");
      break;
    }
  }
  state.counters["rows"] = rows;
  FixNowLocalForTests(std::nullopt);
}

// From here on every order is in progress: the worst case for the times read.
void EveryOrderInProgress(benchmark::State& state) {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  if (!ExecUtf8(PluginDb().Handle(),
                std::string("UPDATE ") + kOrdersTableUtf8 + " SET " + kStatusUtf8 + "='" + kInProgressUtf8 + "'"))
    state.SkipWithError("the orders could not be set in progress");
}

// The count the events take every five minutes for the operator's notice:
// through the index on (状态,时间), the orders in progress and no others.
void Count(benchmark::State& state) {
  if (!Data().Ok()) return state.SkipWithError("the shop file could not be built");
  int64_t count = 0;
  for (auto _ : state) count = Overdue();
  if (count <= 0) state.SkipWithError("no overdue orders counted");
  state.counters["overdue"] = static_cast<double>(count);
}

void BM_AllOrders(benchmark::State& state) { Choose(state, 0); }
void BM_InProgress(benchmark::State& state) { Choose(state, 1); }
void BM_Overdue(benchmark::State& state) { Choose(state, 4); }
void BM_AllInProgress_AllOrders(benchmark::State& state) { Choose(state, 0); }
void BM_AllInProgress_InProgress(benchmark::State& state) {
  EveryOrderInProgress(state);
  Choose(state, 1);
}
void BM_AllInProgress_Overdue(benchmark::State& state) { Choose(state, 4); }
void BM_OverdueCount(benchmark::State& state) { Count(state); }
void BM_AllInProgress_OverdueCount(benchmark::State& state) { Count(state); }

// In this order: the last three run on the file the update leaves.
#define OVERDUE_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
OVERDUE_BENCH(BM_AllOrders);
OVERDUE_BENCH(BM_InProgress);
OVERDUE_BENCH(BM_Overdue);
OVERDUE_BENCH(BM_OverdueCount);
OVERDUE_BENCH(BM_AllInProgress_InProgress);
OVERDUE_BENCH(BM_AllInProgress_Overdue);
OVERDUE_BENCH(BM_AllInProgress_OverdueCount);
OVERDUE_BENCH(BM_AllInProgress_AllOrders);

int Summarise(const Recorder& r) {
  const std::string suffix = "/iterations:3/real_time";
  auto seconds = [&](const char* name) {
    auto it = r.realSeconds.find(name + suffix);
    return it == r.realSeconds.end() ? -1.0 : it->second;
  };
  std::printf("\nOverdue orders among 1,000,000 orders (real time)\n");
  bool pass = true;
  const char* mixes[][4] = {{"2% in progress", "BM_Overdue", "BM_InProgress", "BM_AllOrders"},
                            {"all in progress", "BM_AllInProgress_Overdue", "BM_AllInProgress_InProgress",
                             "BM_AllInProgress_AllOrders"}};
  for (const auto& [mix, overdue, inProgress, all] : mixes) {
    const double o = seconds(overdue), p = seconds(inProgress), a = seconds(all);
    if (o < 0 || p < 0 || a < 0) {
      std::printf("%-16s (not measured)\n", mix);
      pass = false;
      continue;
    }
    const bool ok = o < 1.0;
    std::printf("%-16s overdue %6.3f s | in progress %6.3f s (%.2fx) | all orders %6.3f s (%.2fx)  %s\n", mix, o, p,
                o / p, a, o / a, ok ? "PASS" : "FAIL");
    pass &= ok;
  }
  std::printf("Overdue goal (< 1 s at 1,000,000 orders): %s\n", pass ? "PASS" : "FAIL");
  return 0;  // a missed goal is reported, not an error of the run
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  return quorvel::RunBenchmarks(argc, argv, [] { quorvel::Data(); }, quorvel::Summarise);
}
