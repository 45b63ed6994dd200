#pragma once
// The card keys: every statement on kmxx is here. Call with PluginLock() held.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "points/points_book.h"
#include "storage/db_error.h"
#include "storage/list_query.h"
#include "storage/sqlite_dataset.h"

namespace quorvel {

// A key's status, as stored.
inline constexpr char kCardKeyUnused[] = "未使用";
inline constexpr char kCardKeyUsed[] = "已使用";

struct CardKey {
  std::string status;     // zt
  std::string faceValue;  // mr, as stored
};

// The key exactly as the user sent it.
Lookup FindCardKey(const std::string& key, CardKey& found);

// Credits the key's face value to the user and marks the key used by them, in
// one transaction: a card key is redeemed once. A first credit keeps the face
// value as it was stored. WriteFailed carries the database's reason; nothing
// was written then.
PointsChange RedeemCardKey(const std::string& key, const std::string& faceValue, const std::string& wxid,
                           const std::string& nickname);

// The most keys one batch stores. A batch is one transaction that holds the
// plug-in lock while it is written, so it must stay short enough for chat
// messages waiting behind it (100,000 keys take about half a second).
inline constexpr int kMaxCardKeysPerBatch = 100000;

// A fresh key text in place of one already taken; false when none could be drawn.
using DrawCardKey = std::function<bool(std::string& key)>;

struct [[nodiscard]] NewCardKeys {
  enum class Outcome { Stored, TooMany, DrawFailed, Unwritable } outcome = Outcome::Unwritable;
  DbError failure;  // Unwritable: the database's, taken at the failing call
};

// Stores the keys as new unused keys of the face value in one transaction:
// all of them or none. A key already stored (or earlier in the batch) is
// replaced by a fresh draw. More than kMaxCardKeysPerBatch stores nothing.
NewCardKeys StoreNewCardKeys(const std::string& faceValue, const std::vector<std::string>& keys,
                             const DrawCardKey& draw);

// The keys of the face value in the status, in table order, to be exported;
// the failure when they could not be read (`keys` then untouched).
DbResult ListCardKeysToExport(const std::string& faceValue, const std::string& status, std::vector<std::string>& keys);

struct UnusedCardKeys {
  std::string faceValue;  // mr, as stored
  int64_t count = 0;
};

// The unused keys counted by face value, the smallest value first.
DbResult CountUnusedCardKeys(std::vector<UnusedCardKeys>& perFaceValue);

DbResult DeleteCardKeysOfStatus(const std::string& status);

// The card keys list: km, mr, zt, wxid, name in table order; no face value
// or no status means any.
ListQuery CardKeysList(const std::optional<std::string>& faceValue = std::nullopt,
                       const std::optional<std::string>& status = std::nullopt);

}  // namespace quorvel
