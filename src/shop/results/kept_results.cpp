#include "shop/results/kept_results.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/host_api.h"
#include "notices/admin_notices.h"
#include "platform/never_destroyed.h"
#include "shop/results/applied_marks.h"
#include "shop/results/apply_result.h"
#include "shop/results/kept_results_file.h"
#include "storage/db_error.h"
#include "settings/settings.h"
#include "storage/sqlite_db.h"

namespace quorvel {
namespace {

// A long hold of the file with a busy fulfilment account behind it must not
// grow without end; past this the result is logged and not kept.
constexpr size_t kMostKept = 10000;

struct Waiting {
  KeptResult kept;
  bool logged = false;  // its "kept" line was written, so its end is logged too
};

std::deque<Waiting>& Kept() {
  static NeverDestroyed<std::deque<Waiting>> kept;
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

// The file holds exactly the results still kept in it; once none is left
// anywhere, tovu.db forgets which were applied.
void RewriteFile() {
  std::vector<KeptResult> inFile;
  for (const Waiting& w : Kept())
    if (!w.kept.id.empty()) inFile.push_back(w.kept);
  std::string error;
  if (!RewriteKeptResults(inFile, error)) {
    // Harmless: what was applied is marked so in tovu.db and is passed over.
    Host().AppendLogs("插件例子消息 | 暂存订单结果的文件未能更新：" + error);
    return;
  }
  // Marks that cannot be forgotten now harm nothing (ids are never reused):
  // the next time nothing is kept tries again.
  if (inFile.empty()) static_cast<void>(ForgetAppliedKeptResults());
}

// One result, applied at most once: one in the file is marked applied in the
// same transaction, so after a crash it is passed over.
ResultOutcome ApplyOne(const KeptResult& k, const Settings& settings, std::string& reason, bool& before) {
  const OrderResult& r = k.result;
  before = false;
  if (k.id.empty()) return ApplyOrderResult(r, settings, reason);
  const Lookup applied = KeptResultApplied(k.id);
  switch (applied) {
    case Lookup::Found:
      before = true;  // applied before a crash
      return ResultOutcome::Finished;
    case Lookup::Failed:
      reason = DbErrorLogText(applied.failure);
      return ResultOutcome::Unwritable;
    case Lookup::Missing:
      break;
  }
  bool marked = false;
  const AlsoWrite mark = [&] {
    DbResult written = MarkKeptResultApplied(k.id);
    marked = static_cast<bool>(written);
    return written;
  };
  if (ApplyOrderResult(r, settings, reason, mark) == ResultOutcome::Unwritable) return ResultOutcome::Unwritable;
  if (marked) return ResultOutcome::Finished;
  // A result that changed nothing (for no order, or not payable) is marked
  // on its own.
  const DbResult markedAlone = MarkKeptResultApplied(k.id);
  if (!markedAlone) {
    reason = DbErrorLogText(markedAlone.failure);
    return ResultOutcome::Unwritable;
  }
  return ResultOutcome::Finished;
}

// Applies from the front and stops at the first the database refuses; false
// then, with its reason.
bool ApplyKept(const Settings& settings, std::string& reason) {
  auto& kept = Kept();
  bool appliedFromFile = false;
  bool all = true;
  while (!kept.empty()) {
    const Waiting& w = kept.front();
    bool before = false;
    if (ApplyOne(w.kept, settings, reason, before) == ResultOutcome::Unwritable) {
      all = false;
      break;
    }
    if (w.logged && !before) Host().AppendLogs("插件例子消息 | 暂存的订单结果已处理：" + Describe(w.kept.result));
    appliedFromFile = appliedFromFile || !w.kept.id.empty();
    kept.pop_front();
  }
  if (appliedFromFile) RewriteFile();
  NoteKept();
  if (kept.empty() && ProblemIsOn(Problem::KeptResults) &&
      ProblemClears(Problem::KeptResults, "暂存的订单结果已全部处理完，无需再处理。"))
    Host().AppendLogs("插件例子消息 | 暂存的订单结果已全部处理");
  return all;
}

// The operator hears of the first result kept, and of the last one applied.
void TellKept(const OrderResult& result, const std::string& reason) {
  static_cast<void>(ProblemStarts(Problem::KeptResults,
                                  "数据库暂时无法写入，订单结果已暂存：" + Describe(result) + "\r原因：" + reason +
                                      "\r数据库可写后会自动处理。请关闭正在使用tovu.db的其他程序，并确认磁盘空间充足。"));
}

// Gives the result a line in the file; kept in memory only (no id) when the
// file cannot be written, with one log line saying so.
void WriteToFile(KeptResult& k) {
  const KeptResult inFile{NewKeptResultId(), k.result};
  std::string error = "无法生成编号";
  if (!inFile.id.empty() && AppendKeptResult(inFile, error)) {
    k.id = inFile.id;
    return;
  }
  Host().AppendLogs("插件例子消息 | 订单结果未能写入暂存文件，只暂存在内存中，插件停止或崩溃即丢失：" +
                    Describe(k.result) + " 原因：" + error);
}

}  // namespace

void TakeOrderResult(const OrderResult& result, const Settings& settings) {
  auto& kept = Kept();
  for (const Waiting& w : kept) {
    if (SameResult(w.kept.result, result)) {
      Host().AppendLogs("插件例子消息 | 订单结果重复，已在暂存中：" + Describe(result));
      return;
    }
  }
  // Behind the others, so a failure reported after a success follows it.
  kept.push_back({{"", result}, false});
  std::string reason;
  if (ApplyKept(settings, reason)) return;
  if (kept.size() > kMostKept) {
    kept.pop_back();
    Host().AppendLogs("插件例子消息 | 订单结果未能暂存（暂存已满）：" + Describe(result) + " 原因：" + reason);
    return;
  }
  Waiting& w = kept.back();
  w.logged = true;
  NoteKept();
  Host().AppendLogs("插件例子消息 | 订单结果暂存，数据库可写后处理：" + Describe(result) + " 原因：" + reason);
  TellKept(result, reason);
  WriteToFile(w.kept);
}

namespace {

void ApplyKeptResults() {
  if (!anyKept.load()) return;
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  if (Kept().empty()) return;
  // The notices use the reply texts as they are now.
  LoadSettings();
  std::string reason;
  ApplyKept(GlobalSettings(), reason);
}

// At enable, once the database is open: takes back the results of the file
// (kept before a stop or a crash) and applies what it can.
void ReadBackKeptResults() {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  std::vector<KeptResult> inFile;
  std::string error;
  if (!ReadKeptResults(inFile, error)) {
    Host().AppendLogs("插件例子消息 | 暂存订单结果的文件读取失败，其中的订单结果未处理：" + error);
    return;
  }
  auto& kept = Kept();
  std::unordered_set<std::string> known;  // kept since the stop, in this process
  for (const Waiting& w : kept)
    if (!w.kept.id.empty()) known.insert(w.kept.id);
  size_t added = 0;
  for (KeptResult& k : inFile) {
    if (!known.insert(k.id).second) continue;
    kept.push_back({std::move(k), true});
    ++added;
  }
  NoteKept();
  if (kept.empty()) {
    static_cast<void>(ForgetAppliedKeptResults());  // harmless if it cannot, as above
    // Those kept only in memory were let go at the stop, each logged.
    ForgetProblem(Problem::KeptResults);
    return;
  }
  if (added > 0)
    Host().AppendLogs("插件例子消息 | 读回暂存文件中的订单结果" + std::to_string(added) + "条，按到达顺序处理");
  ApplyKeptResults();
  // Kept before a crash, so perhaps never told.
  if (!kept.empty()) TellKept(kept.front().kept.result, "数据库仍无法写入");
}

// Applies what it can, then logs and lets go of the rest.
void LetGoKeptResultsAtStop() {
  std::lock_guard<std::recursive_mutex> lock(PluginLock());
  ApplyKeptResults();
  for (const Waiting& w : Kept()) {
    // One in the file waits there for the next enable.
    Host().AppendLogs((w.kept.id.empty() ? "插件例子消息 | 插件停用，订单结果未处理：" :
                                           "插件例子消息 | 插件停用，订单结果留在暂存文件中，下次启用时处理：") +
                      Describe(w.kept.result));
  }
  Kept().clear();
  NoteKept();
}

}  // namespace

void KeptResultsAt(PluginMoment moment) {
  switch (moment) {
    case PluginMoment::Enabled:
      ReadBackKeptResults();
      break;
    case PluginMoment::AnyEvent:
      ApplyKeptResults();
      break;
    case PluginMoment::Stopping:
      LetGoKeptResultsAtStop();
      break;
  }
}

}  // namespace quorvel
