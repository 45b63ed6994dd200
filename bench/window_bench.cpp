// The management window's two heavy paths, measured side by side:
//  - filling the card-key list with 100,000 keys on the headless backend
//    (goal: under 1 s);
//  - generating 100,000 keys in one transaction against one commit per key,
//    the latter measured on fewer keys and scaled per key (goal: 50× faster).
//  - the worst wait of a chat message while the largest batch a click may ask
//    for (100,000 keys) is generated, against the same messages on an idle
//    shop (goal: under 1 s).
// Prints each figure with PASS or FAIL; exits 1 when a goal is missed.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "chat/dispatcher.h"
#include "platform/config_dir.h"
#include "shop/shop_database.h"
#include "storage/database.h"
#include "storage/sqlite_db.h"
#include "temp_dir.h"
#include "window/pages/card_key_generator.h"
#include "window/headless/headless_backend.h"
#include "window/pages/management_window.h"

namespace quorvel {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A fresh configuration directory with an open database.
class Shop {
 public:
  Shop() {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    ConfigDir() = dir_.Dir();
    opened_ = static_cast<bool>(OpenDatabase(ConfigDir()));
  }
  ~Shop() {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    PluginDb().Close();
  }
  const test::TempDir& Dir() const { return dir_; }
  bool Opened() const { return opened_; }

 private:
  test::TempDir dir_;
  bool opened_ = false;
};

bool Report(const char* what, double value, const char* unit, bool pass) {
  std::printf("%-58s %12.3f %-4s %s\n", what, value, unit, pass ? "PASS" : "FAIL");
  return pass;
}

// Draws and stores `count` new keys of 100 points in one transaction; the number stored.
int StoreNewKeys(int count) {
  std::vector<std::string> keys;
  if (!GenerateCardKeyTexts(count, keys)) return 0;
  return StoreNewCardKeys("100", keys, CardKeyDraw()).outcome == NewCardKeys::Outcome::Stored
             ? static_cast<int>(keys.size())
             : 0;
}

bool FillBench() {
  constexpr int kKeys = 100000;
  Shop shop;
  if (StoreNewKeys(kKeys) != kKeys) {
    std::printf("could not store %d keys\n", kKeys);
    return false;
  }
  auto controls = std::make_unique<HeadlessControls>();
  HeadlessControls* ui = controls.get();
  ManagementWindow window(std::move(controls), shop.Dir().Path().string());
  window.Create();
  Clock::time_point start = Clock::now();
  ui->OperateSelectPage(3);  // the first visit fills the list, on a worker
  window.Settle();
  double seconds = SecondsSince(start);
  bool ok = ui->RowCount("超级列表框_卡密") == kKeys;
  return Report("fill card-key list, 100000 keys (goal < 1 s)", seconds, "s", ok && seconds < 1.0);
}

bool GenerateBench() {
  constexpr int kBatchKeys = 100000;
  constexpr int kSingleKeys = 500;  // each commit waits for the disk: ~10 ms here
  double batchPerKey = 0, singlePerKey = 0;
  {
    Shop shop;
    Clock::time_point start = Clock::now();
    int stored = StoreNewKeys(kBatchKeys);
    double seconds = SecondsSince(start);
    if (stored != kBatchKeys) return Report("generate in one transaction: keys stored", stored, "", false);
    batchPerKey = seconds / kBatchKeys;
    Report("generate 100000 keys in one transaction", seconds, "s", true);
  }
  {
    Shop shop;
    Clock::time_point start = Clock::now();
    for (int i = 0; i < kSingleKeys; ++i) {
      // Each statement commits on its own, as keys were written before batches.
      if (StoreNewKeys(1) != 1) return Report("one commit per key: key stored", i, "", false);
    }
    double seconds = SecondsSince(start);
    singlePerKey = seconds / kSingleKeys;
    Report("generate 500 keys, one commit per key", seconds, "s", true);
    Report("  scaled to 100000 keys", singlePerKey * kBatchKeys, "s", true);
  }
  Report("per key, one transaction", batchPerKey * 1e6, "us", true);
  Report("per key, one commit per key", singlePerKey * 1e6, "us", true);
  double ratio = singlePerKey / batchPerKey;
  return Report("one transaction faster by (goal >= 50x)", ratio, "x", ratio >= 50.0);
}

// Balance queries from one chat user, back to back until `stop`; the time each
// one took, from the call to its return (it waits for the plug-in lock).
std::vector<double> ChatWaits(const std::atomic<bool>& stop, int atLeast) {
  PrivateMessage query;
  query.robotWxid = "wxid_bot";
  query.type = 1;
  query.senderWxid = "wxid_u1";
  query.senderNickname = "Nick";
  query.text = "查询";
  std::vector<double> waits;
  while (!stop.load() || static_cast<int>(waits.size()) < atLeast) {
    Clock::time_point start = Clock::now();
    DispatchPrivateMessage(query);
    waits.push_back(SecondsSince(start));
  }
  return waits;
}

bool ChatWaitBench() {
  Shop shop;
  {
    std::lock_guard<std::recursive_mutex> lock(PluginLock());
    if (!shop.Opened() || !PluginDb().Execute("INSERT INTO yhxx(wxid,name,jf) VALUES('wxid_u1','Nick','100')"))
      return Report("a shop to measure in", 0, "", false);
  }
  std::atomic<bool> stop{true};
  std::vector<double> idle = ChatWaits(stop, 200);

  auto controls = std::make_unique<HeadlessControls>();
  HeadlessControls* ui = controls.get();
  ManagementWindow window(std::move(controls), shop.Dir().Path().string());
  window.Create();
  ui->OperateSelectPage(3);
  ui->OperateSetText("编辑框_卡密面额", "100");
  ui->OperateSetText("编辑框_生成卡密数量", std::to_string(kMaxCardKeysPerBatch));
  stop = false;
  std::vector<double> busy;
  std::thread chat([&] { busy = ChatWaits(stop, 1); });
  Clock::time_point start = Clock::now();
  ui->OperateClick("按钮_生成卡密");
  window.Settle();  // the batch is stored and the list refilled
  double batchSeconds = SecondsSince(start);
  stop = true;
  chat.join();
  bool stored = ui->RowCount("超级列表框_卡密") == kMaxCardKeysPerBatch;

  double idleWorst = *std::max_element(idle.begin(), idle.end());
  double busyWorst = *std::max_element(busy.begin(), busy.end());
  Report("generate 100000 keys from the window, click to list", batchSeconds, "s", stored);
  Report("chat messages answered meanwhile", static_cast<double>(busy.size()), "", true);
  Report("chat message, worst wait on an idle shop", idleWorst * 1e3, "ms", true);
  Report("  ratio of the two worst waits", busyWorst / idleWorst, "x", true);
  return Report("chat message, worst wait during the batch (goal < 1 s)", busyWorst, "s", stored && busyWorst < 1.0);
}

}  // namespace
}  // namespace quorvel

int main() {
  bool ok = quorvel::FillBench();
  ok = quorvel::GenerateBench() && ok;
  ok = quorvel::ChatWaitBench() && ok;
  return ok ? 0 : 1;
}
