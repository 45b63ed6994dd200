#include "window/pages/card_key_generator.h"

#include "platform/random.h"
#include "storage/sqlite_dataset.h"
#include "storage/sqlite_db.h"
#include "storage/transaction.h"
#include "window/pages/table_rows.h"

namespace quorvel {
namespace {

constexpr unsigned kAlphabetSize = sizeof kCardKeyAlphabet - 1;  // 62
constexpr unsigned kRejectFrom = 256 / kAlphabetSize * kAlphabetSize;  // 248
// A collision among 62^12 keys is all but impossible; a source that keeps
// repeating itself must not loop for ever.
constexpr int kDrawsPerKey = 100;

bool KeyExists(SqliteDB& db, const std::string& key, bool& exists) {
  SqliteDataset found;
  if (!found.Open("SELECT 1 FROM kmxx WHERE km=? LIMIT 1", db, {key})) return false;
  exists = found.Next();
  found.Close();
  return true;
}

}  // namespace

bool GenerateCardKeyText(std::string& key, RandomBytesSource source) {
  if (!source) source = SecureRandomBytes;
  static_assert(kAlphabetSize == 62, "the key alphabet has 62 characters");
  key = kCardKeyPrefix;
  unsigned char buffer[32];
  while (key.size() < sizeof kCardKeyPrefix - 1 + kCardKeyRandomChars) {
    if (!source(buffer, sizeof buffer)) return false;
    for (unsigned char b : buffer) {
      if (b >= kRejectFrom) continue;
      key += kCardKeyAlphabet[b % kAlphabetSize];
      if (key.size() == sizeof kCardKeyPrefix - 1 + kCardKeyRandomChars) break;
    }
  }
  return true;
}

namespace {

// Stores `key`, or a fresh draw in its place when it is taken already.
// `drawFailed` tells a failed draw from a failed statement.
bool StoreKeyOrRedraw(SqliteDB& db, const std::string& faceValue, std::string key, RandomBytesSource source,
                      bool* drawFailed = nullptr) {
  for (int draw = 0; draw < kDrawsPerKey; ++draw) {
    if (draw > 0 && !GenerateCardKeyText(key, source)) {
      if (drawFailed) *drawFailed = true;
      return false;
    }
    bool exists = true;
    if (!KeyExists(db, key, exists)) return false;
    if (exists) continue;
    return db.Execute("INSERT INTO kmxx(km,mr,zt) VALUES(?,?,?)", {key, faceValue, std::string("未使用")});
  }
  return false;
}

}  // namespace

bool StoreNewCardKey(SqliteDB& db, const std::string& faceValue, RandomBytesSource source) {
  std::string key;
  return GenerateCardKeyText(key, source) && StoreKeyOrRedraw(db, faceValue, key, source);
}

bool GenerateCardKeyTexts(int count, std::vector<std::string>& keys, RandomBytesSource source) {
  keys.clear();
  if (count <= 0) return true;
  keys.resize(static_cast<size_t>(count));
  for (std::string& key : keys) {
    if (!GenerateCardKeyText(key, source)) {
      keys.clear();
      return false;
    }
  }
  return true;
}

int StoreCardKeys(SqliteDB& db, const std::string& faceValue, const std::vector<std::string>& keys,
                  RandomBytesSource source, std::string* error) {
  if (keys.empty()) return 0;
  // The reason is taken before the guard rolls back and clears it.
  bool drawFailed = false;
  const auto failed = [&] {
    if (error) *error = drawFailed ? "无法生成随机数" : OperatorFailureReason(db);
    return 0;
  };
  Transaction tx(db);
  if (!tx.Active()) return failed();
  for (const std::string& key : keys) {
    if (!StoreKeyOrRedraw(db, faceValue, key, source, &drawFailed)) return failed();  // rolled back
  }
  return tx.Commit() ? static_cast<int>(keys.size()) : failed();
}

int StoreNewCardKeys(SqliteDB& db, const std::string& faceValue, int count, RandomBytesSource source) {
  if (count <= 0 || count > kMaxCardKeysPerBatch) return 0;
  std::vector<std::string> keys;
  if (!GenerateCardKeyTexts(count, keys, source)) return 0;
  return StoreCardKeys(db, faceValue, keys, source);
}

}  // namespace quorvel
