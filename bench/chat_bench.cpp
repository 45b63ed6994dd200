// One private message handled end to end (settings reload, dispatcher, the
// database work, the replies) with 1,000 and with 1,000,000 users, card keys
// and orders: a balance query, a card-key redemption, an order and an order
// result. Goal, printed at the end: each message at 1M rows within 1.5x of the
// same message at 1k rows (CPU time). And a mixed session of messages
// with their commits, transfers among them, judged by wall-clock time with
// the pages each kind of message reads, writes and journals: the session and
// each money message at 1M within 1.3x of 1k, each money message within 1.1x
// of one durable credit through the bare C API in the same turns. The
// databases are built once per run.
//
// The points ledger: a money message (a transfer, an order) with and without
// its ledger row, in turns within one loop so both see the same disk, beside
// the floor of one durable credit (find, update, commit) through the bare C
// API on the same connection and file, in the default rollback journal.
// Goals: with/without <= 1.15x at 1k and 1M, 1M/1k <= 1.5x. And, once each:
// the books check of EventEnable on 1M users with 3M ledger rows (< 2 s) and
// the ledger added to an existing file of 1M users (< 5 s).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/config_dir.h"
#include "shop/shop_database.h"
#include "boundary/events.h"
#include "chat/dispatcher.h"
#include "payments/transfer_topup.h"
#include "platform/code_page.h"
#include "points/books_check.h"
#include "points/points_book.h"
#include "shop/figure_totals_check.h"
#include "storage/database.h"
#include "storage/page_counts.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"
#include "bench_shop.h"
#include "journal_counter.h"
#include "recorder.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

PrivateMessage Message(const std::string& sender, const std::string& text, int type = 1) {
  return {"wxid_bot", type, sender, "n", text, "m"};
}

void BM_BalanceQuery(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  if (!UseShop(rows)) return state.SkipWithError("no shop");
  int64_t n = 0;
  for (auto _ : state) DispatchPrivateMessage(Message(UserId(Pick(n++, rows)), "查询"));
}

// The same query as the host delivers it: the work every event does before
// its handler and after it (kept results, backups, the day, the notices for
// the operator), which a message that raises no notice must not make dearer.
void BM_BalanceQueryEvent(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  if (!UseShop(rows)) return state.SkipWithError("no shop");
  int64_t n = 0;
  for (auto _ : state) {
    OnAnyEvent();
    OnEventFriendMsg("wxid_bot", 1, UserId(Pick(n++, rows)), "n", "查询", "m");
    OnEventDone();
  }
}

void BM_CardKeyRedemption(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  if (!UseShop(rows)) return state.SkipWithError("no shop");
  int64_t n = 0;
  for (auto _ : state) {
    const int i = Pick(n++, rows);
    DispatchPrivateMessage(Message(UserId(i), CardKey(i)));
    state.PauseTiming();
    if (!PluginDb().Execute("UPDATE kmxx SET zt='未使用' WHERE km=?", {CardKey(i)}))
      state.SkipWithError("a key could not be put back");
    state.ResumeTiming();
  }
}

void BM_Order(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  if (!UseShop(rows)) return state.SkipWithError("no shop");
  int64_t n = 0;
  for (auto _ : state) {
    const int i = Pick(n++, rows);
    DispatchPrivateMessage(Message(UserId(i), "<pagepath>pages/p?code=" + Code(i) + "</pagepath>", 2002));
  }
}

void BM_OrderResult(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  if (!UseShop(rows)) return state.SkipWithError("no shop");
  int64_t n = 0;
  for (auto _ : state) DispatchPrivateMessage(Message("wxid_f", "ok [" + Code(Pick(n++, rows)) + "]"));
}

// --- the points ledger --------------------------------------------------------

using Clock = std::chrono::steady_clock;

// Mean seconds per message by name ("transfer/1000/ledger", ...), filled by the
// paired benchmarks for the summary.
std::map<std::string, double>& Paired() {
  static std::map<std::string, double> paired;
  return paired;
}

template <typename F>
double Seconds(F&& f) {
  const auto start = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One durable credit through the bare C API on the plug-in's own connection:
// find the user, write the balance, commit.
bool BareCredit(sqlite3* db, const std::string& wxid) {
  sqlite3_stmt* find = nullptr;
  sqlite3_stmt* update = nullptr;
  bool ok = Exec(db, "BEGIN IMMEDIATE") &&
            sqlite3_prepare_v2(db, "SELECT rowid,jf FROM yhxx WHERE wxid=?1", -1, &find, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "UPDATE yhxx SET jf=?1 WHERE rowid=?2", -1, &update, nullptr) == SQLITE_OK;
  sqlite3_bind_text(find, 1, wxid.c_str(), -1, SQLITE_TRANSIENT);
  ok = ok && sqlite3_step(find) == SQLITE_ROW;
  if (ok) {
    const std::string balance = std::to_string(sqlite3_column_int64(find, 1) + 1000);
    sqlite3_bind_text(update, 1, balance.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(update, 2, sqlite3_column_int64(find, 0));
    ok = sqlite3_step(update) == SQLITE_DONE;
  }
  sqlite3_finalize(find);
  sqlite3_finalize(update);
  return Exec(db, ok ? "COMMIT" : "ROLLBACK") && ok;
}

// --- a mixed session -----------------------------------------------------------

// A session of messages as a day brings them: balance queries, card
// keys, transfers, orders and the results of those orders, in turns, from
// users scattered over the file; beside each turn one durable credit through
// the bare C API, the floor a money message is measured against. Wall-clock
// time: each key, transfer, order and result commits, and what a commit
// reads, journals and syncs is its cost. The sizes take turns, round by
// round, so both see the machine's load alike; the medians of the rounds are
// judged. Pages read from the file, written to it and copied into the
// journal explain the time: they do not depend on the machine's load.
// Short rounds, many of them: the other work on the machine drifts over
// seconds, and each size must meet the same drift.
constexpr int kSessionMessages = 300;
constexpr int kSessionRounds = 15;

enum Kind { kQuery, kKey, kTransfer, kOrder, kResult, kCredit, kKinds };
const char* const kKindNames[kKinds] = {"balance query", "card key", "transfer", "order", "order result",
                                        "C API credit"};

struct Tally {
  double seconds = 0;
  int64_t calls = 0, read = 0, written = 0, journaled = 0, syncs = 0;

  void Add(const Tally& o) {
    seconds += o.seconds;
    calls += o.calls;
    read += o.read;
    written += o.written;
    journaled += o.journaled;
    syncs += o.syncs;
  }
  double Ms() const { return calls ? 1000 * seconds / static_cast<double>(calls) : 0; }
  double Per(int64_t v) const { return calls ? static_cast<double>(v) / static_cast<double>(calls) : 0; }
};

struct Round {
  Tally kinds[kKinds];
  Tally session;  // the messages, without the C API credits
};

std::map<int, std::vector<Round>>& Rounds() {
  static std::map<int, std::vector<Round>> rounds;
  return rounds;
}

// One call timed and its pages counted.
template <typename F>
void Measure(Tally& tally, F&& f) {
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    (void)TakePageCounts(PluginDb());
    (void)TakeJournalCounts();
  }
  tally.seconds += Seconds(f);
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  const PageCounts pages = TakePageCounts(PluginDb());
  const JournalCounts journal = TakeJournalCounts();
  ++tally.calls;
  tally.read += pages.read;
  tally.written += pages.written;
  tally.journaled += journal.journaled;
  tally.syncs += journal.syncs;
}

void BM_Session(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  if (!UseShop(rows)) return state.SkipWithError("no shop");
  static std::map<int, int64_t> next;  // each round meets users the last one did not
  int64_t& n = next[rows];
  for (auto _ : state) {
    Round round;
    std::vector<int> used;
    for (int k = 0; k < kSessionMessages; k += 5) {
      const int i = static_cast<int>((n++ * 7919) % rows);
      used.push_back(i);
      // Each order has a new code, as the fulfilment accounts hand them out.
      const std::string code = "S" + std::to_string((n * 2654435761LL) % 1000000007LL);
      Measure(round.kinds[kQuery], [&] { DispatchPrivateMessage(Message(UserId(i), "查询")); });
      Measure(round.kinds[kKey], [&] { DispatchPrivateMessage(Message(UserId(i), CardKey(i))); });
      Measure(round.kinds[kTransfer], [&] {
        HandleTransfer({"wxid_bot", UserId(i), "n", "wxid_bot", "10", R"({"is_arrived":1,"is_received":0})"});
      });
      Measure(round.kinds[kOrder], [&] {
        DispatchPrivateMessage(Message(UserId(i), "<pagepath>pages/p?code=" + code + "</pagepath>", 2002));
      });
      Measure(round.kinds[kResult], [&] { DispatchPrivateMessage(Message("wxid_f", "ok [" + code + "]")); });
      Measure(round.kinds[kCredit], [&] {
        std::lock_guard<std::recursive_mutex> lock(PluginLock());
        if (!BareCredit(PluginDb().Handle(), UserId(i))) state.SkipWithError("bare credit failed");
      });
    }
    for (int kind = 0; kind < kCredit; ++kind) round.session.Add(round.kinds[kind]);
    Rounds()[rows].push_back(round);
    state.PauseTiming();
    {
      // The keys go back for the next session.
      std::lock_guard<std::recursive_mutex> lock(PluginLock());
      Transaction tx(PluginDb());
      bool back = true;
      for (int i : used) back = PluginDb().Execute("UPDATE kmxx SET zt='未使用' WHERE km=?", {CardKey(i)}) && back;
      if (!back || !tx.Commit()) state.SkipWithError("the keys could not be put back");
    }
    state.ResumeTiming();
    state.counters["ms_a_message"] = round.session.Ms();
    state.counters["pages_read"] = round.session.Per(round.session.read);
    state.counters["pages_written"] = round.session.Per(round.session.written);
    state.counters["pages_journaled"] = round.session.Per(round.session.journaled);
  }
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The median over the rounds of one figure of each round.
template <typename F>
double MedianOf(int rows, F&& figure) {
  std::vector<double> values;
  for (const Round& round : Rounds()[rows]) values.push_back(figure(round));
  return Median(values);
}

// The table, and the goals: 1M/1k <= 1.3x wall-clock for the session and each
// money message; each money message <= 1.1x the C API credit of the same
// turns, at both sizes.
bool SummariseSession() {
  if (Rounds()[kSmall].empty() || Rounds()[kLarge].empty()) {
    std::printf("\nMixed session (not measured)\n");
    return false;
  }
  std::printf("\nMixed session, %d messages a round, %zu rounds a size taken in turns: medians, wall-clock ms and "
              "pages a message\n",
              kSessionMessages, Rounds()[kSmall].size());
  std::printf("%-14s %9s %9s %6s   %21s   %21s   %21s   %15s\n", "", "ms 1k", "ms 1M", "1M/1k",
              "read/msg 1k / 1M", "written/msg 1k / 1M", "journaled/msg 1k / 1M", "syncs 1k / 1M");
  auto row = [](const char* name, const std::function<const Tally&(const Round&)>& pick) {
    const double small = MedianOf(kSmall, [&](const Round& r) { return pick(r).Ms(); });
    const double large = MedianOf(kLarge, [&](const Round& r) { return pick(r).Ms(); });
    auto per = [&](int rows, int64_t Tally::*field) {
      return MedianOf(rows, [&](const Round& r) { return pick(r).Per(pick(r).*field); });
    };
    std::printf("%-14s %9.3f %9.3f %5.2fx   %9.2f / %9.2f   %9.2f / %9.2f   %9.2f / %9.2f   %6.2f / %6.2f\n", name,
                small, large, small > 0 ? large / small : 0, per(kSmall, &Tally::read), per(kLarge, &Tally::read),
                per(kSmall, &Tally::written), per(kLarge, &Tally::written), per(kSmall, &Tally::journaled),
                per(kLarge, &Tally::journaled), per(kSmall, &Tally::syncs), per(kLarge, &Tally::syncs));
    return small > 0 ? large / small : 0;
  };
  bool pass = true;
  const double session = row("session", [](const Round& r) -> const Tally& { return r.session; });
  double growth[kKinds] = {};
  for (int kind = 0; kind < kKinds; ++kind)
    growth[kind] = row(kKindNames[kind], [kind](const Round& r) -> const Tally& { return r.kinds[kind]; });
  auto judge = [&](const std::string& what, double ratio, double goal) {
    const bool ok = ratio > 0 && ratio <= goal;
    std::printf("%-44s %5.2fx  goal <= %.1fx  %s\n", what.c_str(), ratio, goal, ok ? "PASS" : "FAIL");
    pass &= ok;
  };
  std::printf("\n");
  judge("session 1M/1k", session, 1.3);
  for (int kind : {kKey, kTransfer, kOrder}) judge(std::string(kKindNames[kind]) + " 1M/1k", growth[kind], 1.3);
  // Against the credit of the same turns, round by round: the disk's sync
  // time drifts with the machine's other work, and this ratio cancels it.
  auto toCredit = [](int rows, int kind) {
    return MedianOf(rows, [kind](const Round& r) {
      const Tally& t = kind < 0 ? r.session : r.kinds[kind];
      return t.Ms() / r.kinds[kCredit].Ms();
    });
  };
  std::printf("growth 1M/1k of each against the C API credit of its own rounds (the drift cancelled):");
  for (int kind : {-1, int{kKey}, int{kTransfer}, int{kOrder}})
    std::printf(" %s %.2fx", kind < 0 ? "session" : kKindNames[kind], toCredit(kLarge, kind) / toCredit(kSmall, kind));
  std::printf("\n");
  for (int kind : {kKey, kTransfer, kOrder}) {
    for (int rows : {kSmall, kLarge}) {
      const double ratio = toCredit(rows, kind);
      judge(std::string(kKindNames[kind]) + " / C API credit at " + (rows == kSmall ? "1k" : "1M"), ratio, 1.1);
    }
  }
  return pass;
}

// range(0): rows; range(1): 0 a transfer, 1 an order. Each turn handles the
// message with its ledger row, then without, then the bare credit.
void BM_MoneyMessage(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const bool order = state.range(1) == 1;
  if (!UseShop(rows)) return state.SkipWithError("no shop");
  double with = 0, without = 0, floor = 0;
  int64_t n = 0;
  auto message = [&](int i) {
    if (order) {
      DispatchPrivateMessage(Message(UserId(i), "<pagepath>pages/p?code=" + Code(i) + "</pagepath>", 2002));
    } else {
      HandleTransfer({"wxid_bot", UserId(i), "n", "wxid_bot", "10", R"({"is_arrived":1,"is_received":0})"});
    }
  };
  for (auto _ : state) {
    const int i = Pick(n++, rows);
    with += Seconds([&] { message(i); });
    points_testing::SetLedgerWrites(false);
    without += Seconds([&] { message(i); });
    points_testing::SetLedgerWrites(true);
    floor += Seconds([&] {
      std::lock_guard<std::recursive_mutex> lock(PluginLock());
      if (!BareCredit(PluginDb().Handle(), UserId(i))) state.SkipWithError("bare credit failed");
    });
  }
  const std::string name = std::string(order ? "order" : "transfer") + "/" + std::to_string(rows);
  Paired()[name + "/ledger"] = with / static_cast<double>(n);
  Paired()[name + "/bare"] = without / static_cast<double>(n);
  Paired()[name + "/floor"] = floor / static_cast<double>(n);
  state.counters["with_ledger_ms"] = 1000 * with / static_cast<double>(n);
  state.counters["without_ms"] = 1000 * without / static_cast<double>(n);
  state.counters["c_api_credit_ms"] = 1000 * floor / static_cast<double>(n);
}

// An existing file of 1M users (indexes in place) opened for the first time
// since the ledger: the table, one opening row per user and the index.
// Then, on the same file with 3M ledger rows, the books check of EventEnable.
test::TempDir& LedgerShopDir() {
  static test::TempDir dir;
  return dir;
}

void BM_LedgerAddedAtOpen(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    PluginDb().Close();
    std::remove(LedgerShopDir().File("tovu.db").c_str());
    if (!BuildShop(LedgerShopDir(), kLarge, true)) return state.SkipWithError("no shop");
    ConfigDir() = LedgerShopDir().Dir();
    state.ResumeTiming();
    const bool opened = static_cast<bool>(OpenDatabase(ConfigDir()));
    state.PauseTiming();
    if (!opened) return state.SkipWithError("the ledger could not be added");
    SqliteDataset ds;
    int64_t count = 0;
    if (ds.Open("SELECT count(*) FROM jfmx", PluginDb()) && ds.Next()) ds.ReadField(1, count);
    state.counters["ledger_rows"] = static_cast<double>(count);
    state.ResumeTiming();
  }
}

void BM_BooksCheck(benchmark::State& state) {
  ConfigDir() = LedgerShopDir().Dir();
  if (!OpenDatabase(ConfigDir())) return state.SkipWithError("no shop");
  {
    // Two more rows per user that keep the books: 3M rows in all.
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    Transaction tx(PluginDb());
    for (int k = 0; k < 2; ++k) {
      if (!PluginDb().Execute("INSERT INTO jfmx(wxid,bd,ye,lx,gl,sj) SELECT wxid,'0',jf,'转账充值','0','t' FROM yhxx"))
        return state.SkipWithError("no ledger rows");
    }
    if (!tx.Commit()) return state.SkipWithError("no ledger rows");
  }
  BooksReport report;
  for (auto _ : state) report = CheckBooks();
  state.counters["users"] = static_cast<double>(report.users);
  state.counters["mismatched"] = static_cast<double>(report.mismatched);
}

// The figures' daily totals proved against the same 3M ledger rows: what
// enable runs after the books check.
void BM_FigureTotalsCheck(benchmark::State& state) {
  FigureTotalsReport report;
  for (auto _ : state) report = CheckFigureTotals();
  if (!report.checked || report.differing != 0) state.SkipWithError("the totals are not what the rows say");
}

BENCHMARK(BM_BalanceQuery)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_BalanceQueryEvent)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_CardKeyRedemption)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_Order)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_OrderResult)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_MoneyMessage)
    ->Args({kSmall, 0})
    ->Args({kLarge, 0})
    ->Args({kSmall, 1})
    ->Args({kLarge, 1})
    ->UseRealTime()
    ->MinTime(3);
BENCHMARK(BM_LedgerAddedAtOpen)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BooksCheck)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FigureTotalsCheck)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int Summarise(const Recorder& r) {
  std::printf("\nRatios (CPU time per message, 1M rows / 1k rows)\n");
  bool pass = true;
  for (const char* bench : {"BM_BalanceQuery", "BM_CardKeyRedemption", "BM_Order", "BM_OrderResult"}) {
    auto large = r.seconds.find(std::string(bench) + "/" + std::to_string(kLarge));
    auto small = r.seconds.find(std::string(bench) + "/" + std::to_string(kSmall));
    if (large == r.seconds.end() || small == r.seconds.end() || small->second <= 0) {
      std::printf("%-24s (not measured)\n", bench + 3);
      pass = false;
      continue;
    }
    double ratio = large->second / small->second;
    bool ok = ratio <= 1.5;
    std::printf("%-24s %6.2fx  goal <= 1.5x  %s\n", bench + 3, ratio, ok ? "PASS" : "FAIL");
    pass &= ok;
  }
  pass &= SummariseSession();
  std::printf("Chat goals: %s\n", pass ? "PASS" : "FAIL");

  std::printf("\nPoints ledger (real time per message, ledger and bare turns interleaved)\n");
  bool ledgerPass = true;
  const auto& p = Paired();
  auto get = [&p](const std::string& key) {
    auto it = p.find(key);
    return it == p.end() ? 0.0 : it->second;
  };
  for (const char* kind : {"transfer", "order"}) {
    for (int rows : {kSmall, kLarge}) {
      const std::string name = std::string(kind) + "/" + std::to_string(rows);
      const double with = get(name + "/ledger"), without = get(name + "/bare"), floor = get(name + "/floor");
      if (with <= 0 || without <= 0 || floor <= 0) {
        std::printf("%-16s (not measured)\n", name.c_str());
        ledgerPass = false;
        continue;
      }
      const bool ok = with / without <= 1.15;
      std::printf("%-16s with ledger %7.3f ms, without %7.3f ms: %5.2fx goal <= 1.15x %s; "
                  "C API durable credit %7.3f ms, message/floor %5.2fx\n",
                  name.c_str(), 1000 * with, 1000 * without, with / without, ok ? "PASS" : "FAIL", 1000 * floor,
                  with / floor);
      ledgerPass &= ok;
    }
    // The disk's sync time drifts with the machine's other work between the
    // two sizes' runs; each message's ratio to the C API credit measured in
    // the same turns cancels that drift out.
    const std::string small = std::string(kind) + "/" + std::to_string(kSmall);
    const std::string large = std::string(kind) + "/" + std::to_string(kLarge);
    if (get(small + "/ledger") > 0 && get(large + "/ledger") > 0 && get(small + "/floor") > 0 &&
        get(large + "/floor") > 0) {
      const double raw = get(large + "/ledger") / get(small + "/ledger");
      const double relative =
          (get(large + "/ledger") / get(large + "/floor")) / (get(small + "/ledger") / get(small + "/floor"));
      const bool ok = relative <= 1.5;
      std::printf("%-16s 1M/1k with ledger %5.2fx against the C API credit (raw %5.2fx) goal <= 1.5x %s\n", kind,
                  relative, raw, ok ? "PASS" : "FAIL");
      ledgerPass &= ok;
    }
  }
  struct OnceGoal {
    const char* bench;
    const char* what;
    double seconds;
  };
  for (const OnceGoal& g : {OnceGoal{"BM_LedgerAddedAtOpen/iterations:1/real_time", "ledger added to 1M users", 5.0},
                            OnceGoal{"BM_BooksCheck/iterations:1/real_time", "books check, 1M users 3M rows", 2.0}}) {
    auto it = r.realSeconds.find(g.bench);
    if (it == r.realSeconds.end()) {
      std::printf("%-32s (not measured)\n", g.what);
      ledgerPass = false;
      continue;
    }
    const bool ok = it->second < g.seconds;
    std::printf("%-32s %6.2f s  goal < %.0f s  %s\n", g.what, it->second, g.seconds, ok ? "PASS" : "FAIL");
    ledgerPass &= ok;
  }
  {
    auto books = r.realSeconds.find("BM_BooksCheck/iterations:1/real_time");
    auto totals = r.realSeconds.find("BM_FigureTotalsCheck/iterations:1/real_time");
    if (books != r.realSeconds.end() && totals != r.realSeconds.end())
      std::printf("%-32s %6.2f s  (the books %.2f s, then the figures' totals %.2f s)\n", "checks at enable, 1M users",
                  books->second + totals->second, books->second, totals->second);
  }
  std::printf("Ledger goals: %s\n", ledgerPass ? "PASS" : "FAIL");
  return 0;  // a missed goal is reported, not an error of the run
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  if (!quorvel::InstallJournalCounter()) return 1;
  // The sizes in turns, round by round.
  for (int round = 0; round < quorvel::kSessionRounds; ++round) {
    for (int rows : {quorvel::kSmall, quorvel::kLarge}) {
      benchmark::RegisterBenchmark(("BM_Session/round:" + std::to_string(round)).c_str(), quorvel::BM_Session)
          ->Arg(rows)
          ->Iterations(1)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  return quorvel::RunBenchmarks(argc, argv, [] {
        quorvel::ShopOf(quorvel::kSmall);
        quorvel::ShopOf(quorvel::kLarge);
      }, quorvel::Summarise);
}
