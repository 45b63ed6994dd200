/*
 * Runs the SQL behind the card keys, which go from 未使用 to 已使用 in kmxx. Storing a batch and
 * redeeming a key are each one transaction, and an early return leaves it uncommitted, so no half
 * of the work stays. Redeeming does not read the key's status: the caller has to find the key
 * unused with FindCardKey first, under the same hold of the lock. Queries that fill a vector
 * collect the rows aside and hand them over only when all were read.
 */
#include "shop/card_keys.h"

#include "points/decimal_points.h"
#include "storage/database.h"
#include "storage/db_error.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"

namespace quorvel {
namespace {

// A collision among 62^12 keys is all but impossible; a source that keeps
// repeating itself must not loop for ever.
constexpr int kDrawsPerKey = 100;

// Looks for the text in any status, so a used key also keeps its text from being given out again.
Lookup FindKey(const std::string& key) {
  SqliteDataset found;
  if (!found.Open("SELECT 1 FROM kmxx WHERE km=? LIMIT 1", PluginDb(), {key})) return Lookup(found.Failure());
  return found.NextRow();
}

NewCardKeys KeysUnwritable(DbError failure) {
  NewCardKeys done;
  done.failure = std::move(failure);
  return done;
}

// Stores `key`, or a fresh draw in its place when it is taken already.
NewCardKeys StoreKeyOrRedraw(const std::string& faceValue, std::string key, const DrawCardKey& draw) {
  NewCardKeys done;
  for (int attempt = 0; attempt < kDrawsPerKey; ++attempt) {
    // The first attempt takes the caller's key and draws nothing, so a key is redrawn at most 99
    // times.
    if (attempt > 0 && !draw(key)) {
      done.outcome = NewCardKeys::Outcome::DrawFailed;
      return done;
    }
    // Runs on the connection that holds the open transaction, so it also sees the keys inserted
    // earlier in the batch; this is how a duplicate within the batch is found.
    const Lookup exists = FindKey(key);
    // A look-up that failed must not pass for a free key, so the whole batch ends here.
    if (exists == Lookup::Failed) return KeysUnwritable(exists.failure);
    if (exists == Lookup::Found) continue;
    const DbResult stored =
        PluginDb().Execute("INSERT INTO kmxx(km,mr,zt) VALUES(?,?,?)", {key, faceValue, std::string(kCardKeyUnused)});
    if (!stored) return KeysUnwritable(stored.failure);
    done.outcome = NewCardKeys::Outcome::Stored;
    return done;
  }
  // Every attempt met a key already taken. No statement failed, so there is no database reason to
  // pass on.
  return KeysUnwritable(UnexplainedError());
}

}  // namespace

Lookup FindCardKey(const std::string& key, CardKey& found) {
  SqliteDataset ds;
  if (!ds.Open("SELECT zt,mr FROM kmxx WHERE km=?", PluginDb(), {key})) return Lookup(ds.Failure());
  const Lookup read = ds.NextRow();
  // A row whose fields cannot be read is a failure, not a key found with half its values.
  if (read == Lookup::Found && !(ds.ReadField(1, found.status) && ds.ReadField(2, found.faceValue)))
    return Lookup::Failed;
  return read;
}

PointsChange RedeemCardKey(const std::string& key, const std::string& faceValue, const std::string& wxid,
                           const std::string& nickname) {
  SqliteDB& db = PluginDb();
  Transaction tx(db);
  if (!tx.Active()) return WriteFailedChange(tx.Failure());
  // Credited before the key is marked: when the credit is refused or fails, its own result goes
  // back and the key stays unused.
  PointsChange credit = CreditPoints(wxid, nickname, PointsValue(faceValue), faceValue, kLedgerCardKey, key);
  if (!credit.Done()) return credit;
  DbResult used =
      db.Execute("UPDATE kmxx SET zt=?,wxid=?,name=? WHERE km=?", {std::string(kCardKeyUsed), wxid, nickname, key});
  // Commits only after the key was marked. A failed commit lands in the same variable and is
  // reported like a failed update, not as a credit.
  if (used) used = tx.Commit();
  if (!used) return WriteFailedChange(used.failure);
  return credit;
}

NewCardKeys StoreNewCardKeys(const std::string& faceValue, const std::vector<std::string>& keys,
                             const DrawCardKey& draw) {
  NewCardKeys done;
  // Tested before the transaction begins, so a batch that is too large writes nothing. An empty
  // one counts as stored without touching the database.
  if (keys.size() > static_cast<size_t>(kMaxCardKeysPerBatch)) {
    done.outcome = NewCardKeys::Outcome::TooMany;
    return done;
  }
  done.outcome = NewCardKeys::Outcome::Stored;
  if (keys.empty()) return done;
  Transaction tx(PluginDb());
  if (!tx.Active()) return KeysUnwritable(tx.Failure());
  for (const std::string& key : keys) {
    const NewCardKeys stored = StoreKeyOrRedraw(faceValue, key, draw);
    if (stored.outcome != NewCardKeys::Outcome::Stored) return stored;  // rolled back
  }
  const DbResult committed = tx.Commit();
  return committed ? done : KeysUnwritable(committed.failure);
}

DbResult ListCardKeysToExport(const std::string& faceValue, const std::string& status, std::vector<std::string>& keys) {
  SqliteDataset ds;
  if (!ds.Open("SELECT km FROM kmxx WHERE mr=? AND zt=? ORDER BY rowid", PluginDb(), {faceValue, status}))
    return ds.Failure();
  std::vector<std::string> read;
  while (ds.Next()) {
    std::string key;
    ds.ReadField(1, key);
    read.push_back(std::move(key));
  }
  // Keys cut short by an error are not all of them: exported, the rest would
  // be sold as never made.
  if (ds.Failed()) return ds.Failure();
  keys = std::move(read);
  return {};
}

DbResult CountUnusedCardKeys(std::vector<UnusedCardKeys>& perFaceValue) {
  SqliteDataset ds;
  // Sorted as numbers, because as text "100" would come before "20". Texts equal in value, such as
  // "10" and "10.0", remain separate groups, and the second sort key settles their order.
  if (!ds.Open("SELECT mr,count(*) FROM kmxx WHERE zt=? GROUP BY mr ORDER BY CAST(mr AS REAL),mr", PluginDb(),
               {std::string(kCardKeyUnused)}))
    return ds.Failure();
  std::vector<UnusedCardKeys> read;
  while (ds.Next()) {
    UnusedCardKeys keys;
    if (!(ds.ReadField(1, keys.faceValue) && ds.ReadField(2, keys.count))) return UnexplainedError();
    read.push_back(std::move(keys));
  }
  if (ds.Failed()) return ds.Failure();
  perFaceValue = std::move(read);
  return {};
}

// Removes the keys of every face value in that status. A status that no key has is still a
// success.
DbResult DeleteCardKeysOfStatus(const std::string& status) {
  return PluginDb().Execute("DELETE FROM kmxx WHERE zt=?", {status});
}

// The parameters must be added in the order of their placeholders: with both filters the text is
// "mr=? AND zt=?" and the face value is bound first.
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
  // Must equal the number of columns selected above.
  q.columns = 5;
  return q;
}

}  // namespace quorvel
