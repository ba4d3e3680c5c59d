/* Fuzz target: filmaro's longest-repeat search, both index widths, against a
 * brute-force answer.  The input (at most 64 bytes, any values, zero bytes
 * included) is copied into a buffer of exactly its length, so a read past the
 * text is caught.  The brute force compares every pair of positions, a zero
 * byte ending the comparison; the answer is the longest common prefix found,
 * and among equally long ones the smallest in byte order.  Cost per input:
 * O(n^3) for the brute force, n <= 64. */
#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>

#include "longest-repeat.h"
#include "fuzz-check.h"

namespace {

constexpr size_t kMaxInput = 64;

std::string brute_force(const unsigned char *text, size_t n) {
  size_t best_start = 0, best_length = 0;
  for (size_t i = 0; i < n; i++) {
    for (size_t j = i + 1; j < n; j++) {
      size_t length = 0;
      while (j + length < n && text[i + length] != 0 &&
             text[i + length] == text[j + length])
        length++;
      if (length > best_length ||
          (length == best_length && memcmp(text + i, text + best_start, length) < 0)) {
        best_start = i;
        best_length = length;
      }
    }
  }
  return std::string((const char *)text + best_start, best_length);
}

using search = int (*)(const unsigned char *, size_t, size_t *, size_t *);

void expect_answer(search find, const unsigned char *text, size_t n,
                   const std::string &answer) {
  size_t start = 7, length = 7;
  expect(find(text, n, &start, &length) == LONGEST_REPEAT_OK);
  expect(length == answer.size());
  if (length == 0) {
    expect(start == 0);
    return;
  }
  expect(start + length <= n);
  expect(memcmp(text + start, answer.data(), length) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const size_t n = size < kMaxInput ? size : kMaxInput;
  std::unique_ptr<unsigned char[]> text(new unsigned char[n > 0 ? n : 1]);
  if (n > 0) memcpy(text.get(), data, n);
  const std::string answer = brute_force(text.get(), n);
  expect_answer(find_longest_repeat, text.get(), n, answer);
  expect_answer(find_longest_repeat_wide, text.get(), n, answer);
  // A null text is allowed when it is empty.
  if (n == 0) expect_answer(find_longest_repeat, nullptr, 0, "");
  return 0;
}
