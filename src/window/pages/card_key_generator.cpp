/*
 * Builds card key text from random bytes by rejection sampling. The batch function and the
 * returned draw function both go through the single-key routine, so prefix, length and alphabet
 * stay the same for all of them.
 */
#include "window/pages/card_key_generator.h"

#include "platform/random.h"

namespace quorvel {
namespace {

constexpr unsigned kAlphabetSize = sizeof kCardKeyAlphabet - 1;  // 62
constexpr unsigned kRejectFrom = 256 / kAlphabetSize * kAlphabetSize;  // 248

}  // namespace

bool GenerateCardKeyText(std::string& key, RandomBytesSource source) {
  if (!source) source = SecureRandomBytes;
  static_assert(kAlphabetSize == 62, "the key alphabet has 62 characters");
  key = kCardKeyPrefix;
  unsigned char buffer[32];
  while (key.size() < sizeof kCardKeyPrefix - 1 + kCardKeyRandomChars) {
    // On failure `key` is left holding the prefix and perhaps some characters, so callers must go
    // by the result.
    if (!source(buffer, sizeof buffer)) return false;
    for (unsigned char b : buffer) {
      // Byte 248 would wrap to '0' again, favouring the first eight characters.
      if (b >= kRejectFrom) continue;
      key += kCardKeyAlphabet[b % kAlphabetSize];
      if (key.size() == sizeof kCardKeyPrefix - 1 + kCardKeyRandomChars) break;
    }
  }
  return true;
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

DrawCardKey CardKeyDraw(RandomBytesSource source) {
  return [source](std::string& key) { return GenerateCardKeyText(key, source); };
}

}  // namespace quorvel
