#pragma once
// Card keys: "TOVU" and twelve characters drawn from the operating system's
// cryptographic generator. A key is a bearer token worth points, so nothing
// about one key may reveal another: no seeded pseudo-random sequence.
#include <cstddef>
#include <string>
#include <vector>

namespace quorvel {

class SqliteDB;

inline constexpr char kCardKeyPrefix[] = "TOVU";
inline constexpr int kCardKeyRandomChars = 12;
// Positions 0 to 61: digits, lower case, upper case.
inline constexpr char kCardKeyAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

using RandomBytesSource = bool (*)(unsigned char* buffer, size_t size);

// One key text. Bytes of 248 and above are thrown away and the rest taken
// modulo 62 (248 = 4 × 62), so every character is equally likely. False when
// the source fails.
bool GenerateCardKeyText(std::string& key, RandomBytesSource source = nullptr);

// Stores one new unused key of the face value; a key already in the table is
// drawn again. No transaction of its own.
bool StoreNewCardKey(SqliteDB& db, const std::string& faceValue, RandomBytesSource source = nullptr);

// The most keys one click generates. A batch is one transaction that holds
// the plug-in lock while it is written, so it must stay short enough for chat
// messages waiting behind it (100,000 keys take about half a second).
inline constexpr int kMaxCardKeysPerBatch = 100000;

// `count` key texts, drawn without touching the database (so without the
// plug-in lock). False when the source fails.
bool GenerateCardKeyTexts(int count, std::vector<std::string>& keys, RandomBytesSource source = nullptr);

// Stores the keys as new unused keys of the face value in one transaction:
// all of them or none. A key already stored (or earlier in the batch) is
// replaced by a fresh draw. Returns the number stored: the batch's size, or 0
// with the reason in `error` when given.
int StoreCardKeys(SqliteDB& db, const std::string& faceValue, const std::vector<std::string>& keys,
                  RandomBytesSource source = nullptr, std::string* error = nullptr);

// Both steps for `count` keys; 0 for a count of 0 or less, above
// kMaxCardKeysPerBatch, or on failure.
int StoreNewCardKeys(SqliteDB& db, const std::string& faceValue, int count, RandomBytesSource source = nullptr);

}  // namespace quorvel
