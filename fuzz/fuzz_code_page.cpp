// The GBK <-> UTF-8 conversions over arbitrary bytes, taken both as GBK and as
// UTF-8: a text that converts comes back unchanged, and the lenient forms
// agree with the strict ones on such a text.
#include "fuzz_input.h"
#include "platform/code_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvel;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string out, back;
  if (GbkToUtf8(text, out)) {
    if (!Utf8ToGbk(out, back) || back != text) __builtin_trap();
    if (GbkToUtf8Lossy(text) != out) __builtin_trap();
  } else if (!out.empty()) {
    __builtin_trap();  // a refused text leaves nothing behind
  }
  if (Utf8ToGbk(text, out)) {
    if (!GbkToUtf8(out, back) || back != text) __builtin_trap();
    if (Utf8ToGbkLossy(text) != out) __builtin_trap();
  } else if (!out.empty()) {
    __builtin_trap();
  }
  // Whatever the input, the lenient form towards GBK gives text that converts
  // back: what it cannot convert becomes "?".
  if (!GbkToUtf8(Utf8ToGbkLossy(text), out)) __builtin_trap();
  return 0;
}
