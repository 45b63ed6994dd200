#include "chat/pending_results.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "host/host_api.h"
#include "platform/never_destroyed.h"
#include "storage/settings.h"
#include "storage/sqlite_db.h"

namespace quorvel {
namespace {

// A long hold of the file with a busy fulfilment account behind it must not
// grow without end; past this the result is logged and not kept.
constexpr size_t kMostKept = 10000;

struct KeptResult {
  OrderResult result;
  bool logged = false;  // its "kept" line was written, so its end is logged too
};

std::deque<KeptResult>& Kept() {
  static NeverDestroyed<std::deque<KeptResult>> kept;
  return kept.Get();
}

// Read without the lock, so an event with nothing kept never waits for it.
std::atomic<bool> anyKept{false};

void NoteKept() { anyKept.store(!Kept().empty()); }

std::string Describe(const OrderResult& r) {
  return std::string(r.success ? "成功" : "失败") + " 邀请码：" + r.code + " 商品：" + r.productName +
         " 对接wxid：" + r.fromWxid;
}

bool SameResult(const OrderResult& a, const OrderResult& b) {
  return a.success == b.success && a.code == b.code && a.fromWxid == b.fromWxid && a.robotWxid == b.robotWxid;
}

// Applies from the front and stops at the first the database refuses; false
// then, with its reason.
bool ApplyKept(const Settings& settings, std::string& reason) {
  auto& kept = Kept();
  while (!kept.empty()) {
    const KeptResult& k = kept.front();
    const OrderResult& r = k.result;
    if ((r.success ? FinishOrder(r, settings, reason) : FailOrder(r, settings, reason)) == ResultOutcome::Unwritable)
      return false;
    if (k.logged) Host().AppendLogs("插件例子消息 | 暂存的订单结果已处理：" + Describe(r));
    kept.pop_front();
  }
  NoteKept();
  return true;
}

}  // namespace

void TakeOrderResult(const OrderResult& result, const Settings& settings) {
  auto& kept = Kept();
  for (const KeptResult& k : kept) {
    if (SameResult(k.result, result)) {
      Host().AppendLogs("插件例子消息 | 订单结果重复，已在暂存中：" + Describe(result));
      return;
    }
  }
  // Behind the others, so a failure reported after a success follows it.
  kept.push_back({result, false});
  std::string reason;
  if (ApplyKept(settings, reason)) return;
  if (kept.size() > kMostKept) {
    kept.pop_back();
    Host().AppendLogs("插件例子消息 | 订单结果未能暂存（暂存已满）：" + Describe(result) + " 原因：" + reason);
    return;
  }
  kept.back().logged = true;
  NoteKept();
  Host().AppendLogs("插件例子消息 | 订单结果暂存，数据库可写后处理：" + Describe(result) + " 原因：" + reason);
}

void ApplyPendingResults() {
  if (!anyKept.load()) return;
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  if (Kept().empty()) return;
  // The notices use the reply texts as they are now.
  LoadSettings();
  std::string reason;
  ApplyKept(GlobalSettings(), reason);
}

void LogPendingResultsAtStop() {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  ApplyPendingResults();
  for (const KeptResult& k : Kept())
    Host().AppendLogs("插件例子消息 | 插件停用，订单结果未处理：" + Describe(k.result));
  Kept().clear();
  NoteKept();
}

}  // namespace quorvel
