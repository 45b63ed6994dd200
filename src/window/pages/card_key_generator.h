#pragma once
// Card keys: "TOVU" and twelve characters drawn from the operating system's
// cryptographic generator. A key is a bearer token worth points, so nothing
// about one key may reveal another: no seeded pseudo-random sequence.
#include <cstddef>
#include <string>
#include <vector>

#include "shop/card_keys.h"

namespace quorvel {

inline constexpr char kCardKeyPrefix[] = "TOVU";
inline constexpr int kCardKeyRandomChars = 12;
// Positions 0 to 61: digits, lower case, upper case.
inline constexpr char kCardKeyAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

using RandomBytesSource = bool (*)(unsigned char* buffer, size_t size);

// One key text. Bytes of 248 and above are thrown away and the rest taken
// modulo 62 (248 = 4 × 62), so every character is equally likely. False when
// the source fails.
bool GenerateCardKeyText(std::string& key, RandomBytesSource source = nullptr);

// `count` key texts, drawn without touching the database (so without the
// plug-in lock). False when the source fails.
bool GenerateCardKeyTexts(int count, std::vector<std::string>& keys, RandomBytesSource source = nullptr);

// Draws with `source` (the system's generator when null), for the keys that
// take the place of keys already stored.
DrawCardKey CardKeyDraw(RandomBytesSource source = nullptr);

}  // namespace quorvel
