// The storage classes against the same work written straight on the SQLite C
// API: a balance lookup and update and a card-key lookup at 1,000 and at
// 1,000,000 rows, and a listing of 100,000 card keys. The databases are built
// once per run in a temporary folder. Goals, printed at the end:
//   1M rows within 1.5x of 1k rows; our classes within 2x of the C API;
//   the 100k listing under 1 s.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "shop/shop_database.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"
#include "recorder.h"
#include "temp_dir.h"

namespace quorvel {
namespace {

// Both sizes serve as the row count of a database and as the benchmark argument, so they also end
// up in the benchmark names, such as BM_CardKeyLookup_Ours/1000, that Summarise searches for.
constexpr int kSmall = 1000;
constexpr int kLarge = 1000000;
constexpr int kListing = 100000;
constexpr int kLookups = 4096;  // distinct random keys cycled through per benchmark

// The offset of 1000000 gives each id seven digits at both sizes (wxid_1000000 to wxid_1999999),
// so key length does not differ between the small and the large database.
std::string UserId(int i) { return "wxid_" + std::to_string(1000000 + i); }
// The multiplier scatters neighbouring rows across the key order, and the row number after the X
// keeps keys distinct even if the scattered part repeats. Row 1 gives TOVU7919X1; row 20000 gives
// 158380000 % 100000007 = 58379993, so TOVU58379993X20000. The LL matters: near row 999999 the
// product is about 7.9 billion, beyond a 32-bit int.
std::string CardKey(int i) { return "TOVU" + std::to_string(7919LL * i % 100000007) + "X" + std::to_string(i); }

// What the card keys page holds of one row of kmxx.
struct CardKeyRow {
  // The order follows the columns of kmxx, because BM_ListCardKeys_Direct fills the row by
  // position from columns 0 to 4.
  std::string km, mr, zt, wxid, name;
};

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// A database file with `users` rows in yhxx and `keys` rows in kmxx, the
// plug-in's schema and indexes, written in one transaction.
bool BuildDatabase(const std::string& path, int users, int keys) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK && Exec(db, "PRAGMA journal_mode=OFF") &&
            Exec(db, "PRAGMA synchronous=OFF") && Exec(db, "BEGIN");
  for (const char* statement : kFirstLayoutTables) ok = ok && Exec(db, statement);
  sqlite3_stmt* user = nullptr;
  sqlite3_stmt* key = nullptr;
  // From here on each step runs only while ok holds, so the first failure skips the remaining work
  // but still reaches the finalize and close calls.
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO yhxx(wxid,name,jf) VALUES(?,'nickname','100')", -1, &user, nullptr) == SQLITE_OK;
  // The status is spelled as byte escapes, so the file holds UTF-8 whatever character set the
  // compiler uses for plain literals.
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO kmxx(km,mr,zt) VALUES(?,'10','\xE6\x9C\xAA\xE4\xBD\xBF\xE7\x94\xA8')", -1, &key,
                                nullptr) == SQLITE_OK;  // 未使用 in UTF-8
  for (int i = 0; ok && i < users; ++i) {
    std::string id = UserId(i);
    // SQLITE_TRANSIENT makes SQLite copy the text, as the string is gone at the end of the
    // iteration.
    sqlite3_bind_text(user, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    // The reset is needed before the next bind, which SQLite refuses on a statement that has been
    // stepped and not reset.
    ok = sqlite3_step(user) == SQLITE_DONE && sqlite3_reset(user) == SQLITE_OK;
  }
  for (int i = 0; ok && i < keys; ++i) {
    std::string km = CardKey(i);
    sqlite3_bind_text(key, 1, km.c_str(), -1, SQLITE_TRANSIENT);
    ok = sqlite3_step(key) == SQLITE_DONE && sqlite3_reset(key) == SQLITE_OK;
  }
  // Finalizing null does nothing, so this also holds when a prepare failed. Both statements must
  // be gone before sqlite3_close, which otherwise reports busy and leaves the connection open.
  sqlite3_finalize(user);
  sqlite3_finalize(key);
  // The indexes are made after the rows, so each is built in one pass instead of being updated on
  // every insert.
  for (const char* statement : kFirstLayoutIndexes) ok = ok && Exec(db, statement);
  ok = ok && Exec(db, "COMMIT");
  sqlite3_close(db);
  return ok;
}

struct Fixtures {
  // Declared first and so destroyed last, after the paths that point into it.
  test::TempDir dir;
  std::map<int, std::string> byRows;  // rows → database path
  std::string listing;
  bool ok = true;

  Fixtures() {
    for (int rows : {kSmall, kLarge}) {
      byRows[rows] = dir.File("rows" + std::to_string(rows) + ".db");
      std::fprintf(stderr, "building %d-row database...\n", rows);
      // After one failed build the later ones are skipped, but their paths are still recorded; ok
      // tells the benchmarks whether to run.
      ok = ok && BuildDatabase(byRows[rows], rows, rows);
    }
    listing = dir.File("listing.db");
    // No users here: the listing reads kmxx alone.
    ok = ok && BuildDatabase(listing, 0, kListing);
  }
};

// The first call builds all three databases and later calls return the same object. The balance
// benchmarks write to these files, so changes made by one run are seen by the next.
Fixtures& Data() {
  static Fixtures fixtures;
  return fixtures;
}

// The keys a run looks up: random rows, the same sequence for both sides.
std::vector<std::string> Pick(int rows, std::string (*name)(int)) {
  // The fixed seed is what makes the sequence repeat. Rows are drawn with replacement, so at 1,000
  // rows the 4,096 picks must contain repeats. Callers build the list before their timed loop,
  // which keeps string building out of the figures.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> row(0, rows - 1);
  std::vector<std::string> keys;
  for (int i = 0; i < kLookups; ++i) keys.push_back(name(row(random)));
  return keys;
}

// Commits are not flushed to disk in either side: the figures compare the
// work of the two, not the disk.
void OpenOurs(benchmark::State& state, SqliteDB& db, const std::string& path) {
  // An error set here, before the loop, keeps the benchmark's timed loop from running at all.
  if (!Data().ok || !db.Open(path) || !db.Execute("PRAGMA synchronous=OFF")) state.SkipWithError("no database");
}

sqlite3* OpenDirect(benchmark::State& state, const std::string& path) {
  sqlite3* db = nullptr;
  // Without the create flag a missing file is an error instead of a new empty database. The full
  // mutex makes SQLite lock the connection on each call, a cost that counts in the direct figures.
  if (!Data().ok || sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK ||
      !Exec(db, "PRAGMA synchronous=OFF"))
    state.SkipWithError("no database");
  return db;
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  // Stays null when the SQL does not compile; the result code is not passed on.
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  return stmt;
}

// --- a balance lookup and update ------------------------------------------------

void BM_BalanceUpdate_Ours(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  SqliteDB db;
  OpenOurs(state, db, Data().byRows[rows]);
  const std::vector<std::string> ids = Pick(rows, UserId);
  size_t i = 0;
  for (auto _ : state) {
    const std::string& id = ids[i++ % ids.size()];
    Transaction tx(db);
    SqliteDataset users;
    std::string jf;
    int64_t rowid = 0;
    // ReadField counts columns from 1, unlike the C API's 0, so 1 is rowid and 2 is jf. The order
    // and limit choose the earliest row should a wxid occur twice.
    bool ok = users.Open("SELECT rowid,jf FROM yhxx WHERE wxid=? ORDER BY rowid LIMIT 1", db, {id}) && users.Next() &&
              users.ReadField(1, rowid) && users.ReadField(2, jf);
    users.Close();
    // The short circuit keeps std::stoi from running unless the balance was read. A stored "100"
    // is written back as "101", so balances climb with each visit to a row.
    ok = ok && db.Execute("UPDATE yhxx SET jf=? WHERE rowid=?", {std::to_string(std::stoi(jf) + 1), rowid});
    if (!ok || !tx.Commit()) state.SkipWithError("update failed");
  }
}

void BM_BalanceUpdate_Direct(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  sqlite3* db = OpenDirect(state, Data().byRows[rows]);
  const std::vector<std::string> ids = Pick(rows, UserId);
  // IMMEDIATE takes the write lock before the read, so the balance cannot be changed by another
  // connection between SELECT and UPDATE.
  sqlite3_stmt* begin = Prepare(db, "BEGIN IMMEDIATE");
  sqlite3_stmt* select = Prepare(db, "SELECT _ROWID_,jf FROM yhxx WHERE wxid=? ORDER BY _ROWID_ LIMIT 1");
  sqlite3_stmt* update = Prepare(db, "UPDATE yhxx SET jf=? WHERE _ROWID_=?");
  sqlite3_stmt* commit = Prepare(db, "COMMIT");
  size_t i = 0;
  for (auto _ : state) {
    const std::string& id = ids[i++ % ids.size()];
    sqlite3_step(begin);
    sqlite3_reset(begin);
    // SQLITE_STATIC skips the copy, which is valid because ids outlives the loop.
    sqlite3_bind_text(select, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    bool ok = sqlite3_step(select) == SQLITE_ROW;
    int64_t rowid = sqlite3_column_int64(select, 0);
    // Copied into a string because SQLite's pointer lapses at the reset that follows.
    std::string jf = ok ? reinterpret_cast<const char*>(sqlite3_column_text(select, 1)) : "";
    sqlite3_reset(select);
    std::string next = std::to_string(std::stoi(jf) + 1);
    // Bound without a copy, so next has to live until the update has been stepped. Reset keeps the
    // old binding, but it is replaced before the next step.
    sqlite3_bind_text(update, 1, next.data(), static_cast<int>(next.size()), SQLITE_STATIC);
    sqlite3_bind_int64(update, 2, rowid);
    ok = ok && sqlite3_step(update) == SQLITE_DONE;
    sqlite3_reset(update);
    ok = ok && sqlite3_step(commit) == SQLITE_DONE;
    sqlite3_reset(commit);
    if (!ok) state.SkipWithError("update failed");
  }
  for (sqlite3_stmt* stmt : {begin, select, update, commit}) sqlite3_finalize(stmt);
  sqlite3_close(db);
}

// --- a card-key lookup, as a redemption starts ----------------------------------

void BM_CardKeyLookup_Ours(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  SqliteDB db;
  OpenOurs(state, db, Data().byRows[rows]);
  const std::vector<std::string> keys = Pick(rows, CardKey);
  size_t i = 0;
  for (auto _ : state) {
    SqliteDataset data;
    std::string zt, mr;
    // Requires exactly one match before the fields are read; the direct version checks the same
    // with its second step.
    bool ok = data.Open("SELECT * FROM kmxx WHERE km=?", db, {keys[i++ % keys.size()]}) && data.First() &&
              data.Count() == 1 && data.Next() && data.ReadField("zt", zt) && data.ReadField("mr", mr);
    data.Close();
    if (!ok) state.SkipWithError("lookup failed");
    benchmark::DoNotOptimize(zt);
  }
}

void BM_CardKeyLookup_Direct(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  sqlite3* db = OpenDirect(state, Data().byRows[rows]);
  const std::vector<std::string> keys = Pick(rows, CardKey);
  sqlite3_stmt* select = Prepare(db, "SELECT * FROM kmxx WHERE km=?");
  size_t i = 0;
  for (auto _ : state) {
    const std::string& km = keys[i++ % keys.size()];
    sqlite3_bind_text(select, 1, km.data(), static_cast<int>(km.size()), SQLITE_STATIC);
    bool ok = sqlite3_step(select) == SQLITE_ROW;
    std::string zt = ok ? reinterpret_cast<const char*>(sqlite3_column_text(select, 2)) : "";
    std::string mr = ok ? reinterpret_cast<const char*>(sqlite3_column_text(select, 1)) : "";
    // A second step must find no further row; a duplicate key would return SQLITE_ROW and fail the
    // lookup.
    ok = ok && sqlite3_step(select) == SQLITE_DONE;
    sqlite3_reset(select);
    if (!ok) state.SkipWithError("lookup failed");
    benchmark::DoNotOptimize(zt);
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
}

// --- the card keys page: every row of kmxx ------------------------------------

void BM_ListCardKeys_Ours(benchmark::State& state) {
  SqliteDB db;
  OpenOurs(state, db, Data().listing);
  for (auto _ : state) {
    SqliteDataset keys;
    // Created inside the loop, so growing and freeing the 100,000 rows is part of the measured
    // time, as on the direct side.
    std::vector<CardKeyRow> list;
    if (!keys.Open("SELECT * FROM kmxx ORDER BY rowid", db)) state.SkipWithError("open failed");
    while (keys.Next()) {
      CardKeyRow row;
      keys.ReadField("km", row.km);
      keys.ReadField("mr", row.mr);
      keys.ReadField("zt", row.zt);
      keys.ReadField("wxid", row.wxid);
      keys.ReadField("name", row.name);
      list.push_back(std::move(row));
    }
    if (list.size() != kListing) state.SkipWithError("rows missing");
  }
}

void BM_ListCardKeys_Direct(benchmark::State& state) {
  sqlite3* db = OpenDirect(state, Data().listing);
  sqlite3_stmt* select = Prepare(db, "SELECT * FROM kmxx ORDER BY _ROWID_");
  // Reads the current row of select. SQL NULL comes back as a null pointer, which must not reach
  // the std::string constructor, so it becomes an empty text.
  auto text = [&](int column) {
    const unsigned char* t = sqlite3_column_text(select, column);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
  };
  for (auto _ : state) {
    std::vector<CardKeyRow> list;
    while (sqlite3_step(select) == SQLITE_ROW) list.push_back({text(0), text(1), text(2), text(3), text(4)});
    sqlite3_reset(select);
    if (list.size() != kListing) state.SkipWithError("rows missing");
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
}

BENCHMARK(BM_BalanceUpdate_Ours)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_BalanceUpdate_Direct)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_CardKeyLookup_Ours)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_CardKeyLookup_Direct)->Arg(kSmall)->Arg(kLarge);
// The iteration count becomes part of the name, and Summarise looks for "/iterations:3"; change
// both together.
BENCHMARK(BM_ListCardKeys_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListCardKeys_Direct)->Unit(benchmark::kMillisecond)->Iterations(3);

// Divides a's time by b's and passes up to and including the goal. The test uses the unrounded
// ratio: against 1.5, a ratio of 1.504 prints as 1.50x yet fails. A missing figure, for instance
// when a filter left a benchmark out, counts as a miss.
bool Ratio(const Recorder& r, const char* what, const std::string& a, const std::string& b, double goal) {
  auto x = r.seconds.find(a), y = r.seconds.find(b);
  if (x == r.seconds.end() || y == r.seconds.end() || y->second <= 0) {
    std::printf("%-44s  (not measured)\n", what);
    return false;
  }
  double ratio = x->second / y->second;
  bool pass = ratio <= goal;
  std::printf("%-44s %6.2fx  goal <= %.1fx  %s\n", what, ratio, goal, pass ? "PASS" : "FAIL");
  return pass;
}

int Summarise(const Recorder& r) {
  const std::string small = "/" + std::to_string(kSmall), large = "/" + std::to_string(kLarge);
  std::printf("\nRatios (CPU time per operation)\n");
  bool pass = true;
  for (const char* bench : {"BM_BalanceUpdate", "BM_CardKeyLookup"}) {
    std::string ours = std::string(bench) + "_Ours", direct = std::string(bench) + "_Direct";
    // Adding 3 to the name drops "BM_" from the label. &= evaluates its right side even after a
    // miss, so the later ratios are still printed.
    pass &= Ratio(r, (std::string(bench + 3) + " ours 1M / 1k").c_str(), ours + large, ours + small, 1.5);
    auto x = r.seconds.find(direct + large), y = r.seconds.find(direct + small);
    // Printed for comparison only; it does not touch pass.
    if (x != r.seconds.end() && y != r.seconds.end() && y->second > 0)
      std::printf("%-44s %6.2fx  (SQLite's own growth, for reference)\n",
                  (std::string(bench + 3) + " C API 1M / 1k").c_str(), x->second / y->second);
    pass &= Ratio(r, (std::string(bench + 3) + " ours / C API at 1k").c_str(), ours + small, direct + small, 2.0);
    pass &= Ratio(r, (std::string(bench + 3) + " ours / C API at 1M").c_str(), ours + large, direct + large, 2.0);
  }
  // The listing is judged by elapsed time from realSeconds, whereas the ratios above use seconds.
  auto listing = r.realSeconds.find("BM_ListCardKeys_Ours/iterations:3");
  if (listing == r.realSeconds.end()) {
    std::printf("%-44s  (not measured)\n", "ListCardKeys 100k rows");
    pass = false;
  } else {
    bool ok = listing->second < 1.0;
    std::printf("%-44s %6.3f s  goal < 1 s    %s  (real time)\n", "ListCardKeys 100k rows through SqliteDataset",
                listing->second, ok ? "PASS" : "FAIL");
    pass &= ok;
  }
  std::printf("Storage goals: %s\n", pass ? "PASS" : "FAIL");
  return 0;  // a missed goal is reported, not an error of the run
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  // Having the callback call Data() moves the slow building to the moment it runs, ahead of any
  // benchmark that would otherwise trigger it on first use.
  return quorvel::RunBenchmarks(argc, argv, [] { quorvel::Data(); }, quorvel::Summarise);
}
