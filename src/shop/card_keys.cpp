#include "shop/card_keys.h"

#include "points/decimal_points.h"
#include "storage/database.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"

namespace quorvel {
namespace {

// A collision among 62^12 keys is all but impossible; a source that keeps
// repeating itself must not loop for ever.
constexpr int kDrawsPerKey = 100;

bool KeyExists(const std::string& key, bool& exists) {
  SqliteDataset found;
  if (!found.Open("SELECT 1 FROM kmxx WHERE km=? LIMIT 1", PluginDb(), {key})) return false;
  exists = found.Next();
  found.Close();
  return true;
}

// Stores `key`, or a fresh draw in its place when it is taken already.
NewCardKeys::Outcome StoreKeyOrRedraw(const std::string& faceValue, std::string key, const DrawCardKey& draw) {
  for (int attempt = 0; attempt < kDrawsPerKey; ++attempt) {
    if (attempt > 0 && !draw(key)) return NewCardKeys::Outcome::DrawFailed;
    bool exists = true;
    if (!KeyExists(key, exists)) return NewCardKeys::Outcome::Unwritable;
    if (exists) continue;
    return PluginDb().Execute("INSERT INTO kmxx(km,mr,zt) VALUES(?,?,?)", {key, faceValue, std::string(kCardKeyUnused)})
               ? NewCardKeys::Outcome::Stored
               : NewCardKeys::Outcome::Unwritable;
  }
  return NewCardKeys::Outcome::Unwritable;
}

}  // namespace

Lookup FindCardKey(const std::string& key, CardKey& found) {
  SqliteDataset ds;
  if (!ds.Open("SELECT zt,mr FROM kmxx WHERE km=?", PluginDb(), {key})) return Lookup::Failed;
  const Lookup read = ds.NextRow();
  if (read == Lookup::Found && !(ds.ReadField(1, found.status) && ds.ReadField(2, found.faceValue)))
    return Lookup::Failed;
  return read;
}

PointsChange RedeemCardKey(const std::string& key, const std::string& faceValue, const std::string& wxid,
                           const std::string& nickname) {
  SqliteDB& db = PluginDb();
  Transaction tx(db);
  if (!tx.Active()) return PointsChange{PointsOutcome::WriteFailed, "", DatabaseFailureReason()};
  PointsChange credit = CreditPoints(wxid, nickname, PointsValue(faceValue), faceValue, kLedgerCardKey, key);
  if (!credit.Done()) return credit;
  if (!db.Execute("UPDATE kmxx SET zt=?,wxid=?,name=? WHERE km=?", {std::string(kCardKeyUsed), wxid, nickname, key}) ||
      !tx.Commit())
    return PointsChange{PointsOutcome::WriteFailed, "", DatabaseFailureReason()};
  return credit;
}

NewCardKeys StoreNewCardKeys(const std::string& faceValue, const std::vector<std::string>& keys,
                             const DrawCardKey& draw) {
  NewCardKeys done;
  if (keys.size() > static_cast<size_t>(kMaxCardKeysPerBatch)) {
    done.outcome = NewCardKeys::Outcome::TooMany;
    return done;
  }
  // The failure is taken before the guard rolls back and clears it.
  const auto failed = [&](NewCardKeys::Outcome outcome) {
    done.outcome = outcome;
    if (outcome == NewCardKeys::Outcome::Unwritable) done.failure = PluginDb().LastError();
    return done;
  };
  if (keys.empty()) return failed(NewCardKeys::Outcome::Stored);
  Transaction tx(PluginDb());
  if (!tx.Active()) return failed(NewCardKeys::Outcome::Unwritable);
  for (const std::string& key : keys) {
    const NewCardKeys::Outcome stored = StoreKeyOrRedraw(faceValue, key, draw);
    if (stored != NewCardKeys::Outcome::Stored) return failed(stored);  // rolled back
  }
  return failed(tx.Commit() ? NewCardKeys::Outcome::Stored : NewCardKeys::Outcome::Unwritable);
}

bool ListCardKeysToExport(const std::string& faceValue, const std::string& status, std::vector<std::string>& keys) {
  SqliteDataset ds;
  if (!ds.Open("SELECT km FROM kmxx WHERE mr=? AND zt=? ORDER BY rowid", PluginDb(), {faceValue, status}))
    return false;
  std::vector<std::string> read;
  while (ds.Next()) {
    std::string key;
    ds.ReadField(1, key);
    read.push_back(std::move(key));
  }
  // Keys cut short by an error are not all of them: exported, the rest would
  // be sold as never made.
  if (ds.Failed()) return false;
  keys = std::move(read);
  return true;
}

bool DeleteCardKeysOfStatus(const std::string& status) {
  return PluginDb().Execute("DELETE FROM kmxx WHERE zt=?", {status});
}

ListQuery CardKeysList(const std::optional<std::string>& faceValue, const std::optional<std::string>& status) {
  ListQuery q;
  std::string where;
  if (faceValue) {
    where = "mr=?";
    q.params.emplace_back(*faceValue);
  }
  if (status) {
    where += where.empty() ? "zt=?" : " AND zt=?";
    q.params.emplace_back(*status);
  }
  q.select = "SELECT km,mr,zt,wxid,name FROM kmxx" + (where.empty() ? "" : " WHERE " + where) + " ORDER BY rowid";
  q.columns = 5;
  return q;
}

}  // namespace quorvel
