/* Fuzz target: the fingerprint search of the longest repeat on one and on
 * three threads against the suffix-array search, which the longest_repeat
 * target checks against a brute force.  Inputs up to 4096 bytes, so that
 * repeats long enough for the sampled filter (16 bytes and more), zero
 * bytes among them, and long periods all occur.  The answer must be the
 * same bytes, and its start the first position of those bytes in the text.
 * Cost per input: two searches of O(n log n) each and a scan. */
#include <stdint.h>
#include <string.h>

#include <initializer_list>
#include <memory>

#include "fuzz-check.h"
#include "longest-repeat.h"

namespace {

constexpr size_t kMaxInput = 4096;

size_t first_occurrence(const unsigned char *text, size_t n, const unsigned char *what,
                        size_t length) {
  for (size_t i = 0; i + length <= n; i++)
    if (memcmp(text + i, what, length) == 0) return i;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const size_t n = size < kMaxInput ? size : kMaxInput;
  std::unique_ptr<unsigned char[]> text(new unsigned char[n > 0 ? n : 1]);
  if (n > 0) memcpy(text.get(), data, n);
  size_t start = 0, length = 0;
  expect(find_longest_repeat_wide(text.get(), n, &start, &length) == LONGEST_REPEAT_OK);
  for (unsigned threads : {1u, 3u}) {
    size_t s = 7, l = 7;
    expect(find_longest_repeat_threads(text.get(), n, threads, &s, &l) ==
           LONGEST_REPEAT_OK);
    expect(l == length);
    if (l == 0) {
      expect(s == 0);
      continue;
    }
    expect(s + l <= n);
    expect(memcmp(text.get() + s, text.get() + start, l) == 0);
    expect(s == first_occurrence(text.get(), n, text.get() + s, l));
  }
  return 0;
}
