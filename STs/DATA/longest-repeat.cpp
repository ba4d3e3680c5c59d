/* Longest repeated substring: suffix array, permuted common prefixes, one
 * pass to break ties.
 *
 * The suffixes are sorted whole by libdivsufsort, zero bytes and all, while
 * the repeat must stop at a zero byte, as if every suffix ended at its first
 * zero.  Both orders give the same answer: for a zero-free string w, the
 * suffixes that begin with w are contiguous in the full order, so the longest
 * zero-free prefix shared by any two suffixes is shared by two neighbours, and
 * the groups of suffixes beginning with distinct w of one length follow each
 * other in the order of the w.  Hence the first neighbour pair in suffix order
 * whose common prefix, cut at its first zero byte, is the longest gives the
 * smallest of the longest repeats.
 *
 * Common prefixes come in text order (the permuted array, PLCP): with phi[i]
 * the suffix sorted just before suffix i, PLCP[i + 1] >= PLCP[i] - 1 holds for
 * the cut prefixes too, so all of them cost at most 2n byte comparisons.
 * Memory: the suffix array and one more index array, phi, overwritten by
 * PLCP in place; about 8n bytes beyond the caller's text with 32-bit
 * indices. */
#include "longest-repeat.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <limits>

#include <sched.h>

#include <divsufsort.h>
#include <divsufsort64.h>

#include "repeat-fingerprints.h"

extern "C" {

// Eight bytes at a time while the words agree and hold no zero byte, since
// the long repeats of repetitive texts make this loop the search's cost
// beyond the sort; then byte by byte to the exact end.
size_t comlen(const unsigned char *p, const unsigned char *q, size_t limit) {
  const uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  size_t i = 0;
  while (limit - i >= sizeof(uint64_t)) {
    uint64_t x, y;
    memcpy(&x, p + i, sizeof x);
    memcpy(&y, q + i, sizeof y);
    const bool has_zero_byte = ((x - ones) & ~x & highs) != 0;
    if (x != y || has_zero_byte) break;
    i += sizeof(uint64_t);
  }
  while (i < limit && p[i] != 0 && p[i] == q[i]) i++;
  return i;
}

}  // extern "C"

namespace {

// How many steps ahead the passes that read the text or the prefixes at
// scattered places prefetch them: enough to cover a memory latency (measured
// on a 50 MB text, 16 to 64 all halve the pass), few enough that the lines
// are still cached when used.
const size_t kLookAhead = 32;

// Below this many bytes the suffix array takes a few milliseconds and
// threads gain nothing.
const size_t kShortestThreaded = (size_t)1 << 20;
// The fingerprint tables keep positions in 40 bits.
const size_t kLongestFingerprinted = ((size_t)1 << 40) - 1;

template <typename Index>
struct suffix_sorter;

template <>
struct suffix_sorter<saidx_t> {
  static saint_t sort(const unsigned char *text, saidx_t *sa, saidx_t n) {
    return divsufsort(text, sa, n);
  }
};

template <>
struct suffix_sorter<saidx64_t> {
  static saint_t sort(const unsigned char *text, saidx64_t *sa, saidx64_t n) {
    return divsufsort64(text, sa, n);
  }
};

// Turns phi (phi[i] = the suffix sorted just before i; n for the first
// suffix, which has none) into the cut common prefixes, in place, and returns
// the longest.  *first_at is a position holding it and *unique whether it is
// the only one.  The first suffix needs no test: the prefix before it is at
// most 1 (a longer one would put a smaller suffix before it), so h is 0 there
// and the sentinel n gives the limit 0.
template <typename Index>
size_t permuted_common_prefixes(const unsigned char *text, size_t n, Index *phi,
                                size_t *first_at, bool *unique) {
  size_t longest = 0, at = 0, holders = 0;
  size_t h = 0;  // a lower bound of the prefix at i, from the one at i - 1
  for (size_t i = 0; i < n; i++) {
    // The text is read at phi[i], anywhere: asking for it some steps ahead
    // overlaps the cache misses of large texts.
    if (kLookAhead < n - i) __builtin_prefetch(text + phi[i + kLookAhead]);
    const size_t j = (size_t)phi[i];
    const size_t farther = i > j ? i : j;
    const size_t limit = n - farther - h;
    // Most steps end at once (a mismatch, or the bound inherited from i - 1
    // already reaches the end): settle those without the comparison loop.
    if (limit > 0 && text[i + h] == text[j + h] && text[i + h] != 0)
      h += comlen(text + i + h, text + j + h, limit);
    phi[i] = (Index)h;
    if (h >= longest) {
      holders = h > longest ? 1 : holders + 1;
      if (h > longest) at = i;
      longest = h;
    }
    if (h > 0) h--;
  }
  *first_at = at;
  *unique = holders == 1;
  return longest;
}

template <typename Index>
int search(const unsigned char *text, size_t n, size_t *start, size_t *length) {
  if (n < 2) {
    if (n > 0 && text == nullptr) return LONGEST_REPEAT_BAD_ARGUMENT;
    *start = 0;
    *length = 0;
    return LONGEST_REPEAT_OK;
  }
  if (text == nullptr) return LONGEST_REPEAT_BAD_ARGUMENT;
  if (n > (size_t)std::numeric_limits<Index>::max()) return LONGEST_REPEAT_BAD_ARGUMENT;
  if (n > SIZE_MAX / sizeof(Index)) return LONGEST_REPEAT_NO_MEMORY;

  Index *sa = (Index *)malloc(n * sizeof(Index));
  Index *prefix = (Index *)malloc(n * sizeof(Index));
  if (sa == nullptr || prefix == nullptr) {
    free(sa);
    free(prefix);
    return LONGEST_REPEAT_NO_MEMORY;
  }
  const saint_t sorted = suffix_sorter<Index>::sort(text, sa, (Index)n);
  if (sorted != 0) {
    free(sa);
    free(prefix);
    // divsufsort: -1 for arguments it refuses, -2 when its buckets cannot be had.
    return sorted == -2 ? LONGEST_REPEAT_NO_MEMORY : LONGEST_REPEAT_BAD_ARGUMENT;
  }

  prefix[sa[0]] = (Index)n;
  // Scattered writes: the store buffer hides their misses, prefetching did
  // not help here.
  for (size_t r = 1; r < n; r++) prefix[sa[r]] = sa[r - 1];
  size_t at = 0;
  bool unique = false;
  const size_t longest = permuted_common_prefixes(text, n, prefix, &at, &unique);

  if (longest == 0) {
    at = 0;
  } else if (!unique) {
    // Ties: the first holder in suffix order is the smallest string.
    for (size_t r = 1; r < n; r++) {
      if (kLookAhead < n - r) __builtin_prefetch(prefix + sa[r + kLookAhead]);
      if ((size_t)prefix[sa[r]] == longest) {
        at = (size_t)sa[r];
        break;
      }
    }
  }
  free(sa);
  free(prefix);
  *start = at;
  *length = longest;
  return LONGEST_REPEAT_OK;
}

// The processors this process may run on (taskset, a control group's
// cpuset), not all the machine's.
unsigned usable_processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? (unsigned)count : 1;
}

}  // namespace

extern "C" {

int find_longest_repeat(const unsigned char *text, size_t n, size_t *start,
                        size_t *length) {
  if (start == nullptr || length == nullptr) return LONGEST_REPEAT_BAD_ARGUMENT;
  const unsigned processors = usable_processors();
  if (processors > 1 && n >= kShortestThreaded && n < kLongestFingerprinted)
    return longest_repeat_by_fingerprints(text, n, processors, start, length);
  if (n <= (size_t)INT32_MAX) return search<saidx_t>(text, n, start, length);
  return search<saidx64_t>(text, n, start, length);
}

int find_longest_repeat_threads(const unsigned char *text, size_t n, unsigned threads,
                                size_t *start, size_t *length) {
  if (start == nullptr || length == nullptr) return LONGEST_REPEAT_BAD_ARGUMENT;
  if (n > 0 && text == nullptr) return LONGEST_REPEAT_BAD_ARGUMENT;
  if (n >= kLongestFingerprinted) return LONGEST_REPEAT_BAD_ARGUMENT;
  return longest_repeat_by_fingerprints(
      text, n, threads == 0 ? usable_processors() : threads, start, length);
}

int find_longest_repeat_sorted(const unsigned char *text, size_t n, size_t *start,
                               size_t *length) {
  if (start == nullptr || length == nullptr) return LONGEST_REPEAT_BAD_ARGUMENT;
  if (n <= (size_t)INT32_MAX) return search<saidx_t>(text, n, start, length);
  return search<saidx64_t>(text, n, start, length);
}

unsigned longest_repeat_processors(void) {
  return usable_processors();
}

int find_longest_repeat_wide(const unsigned char *text, size_t n, size_t *start,
                             size_t *length) {
  if (start == nullptr || length == nullptr) return LONGEST_REPEAT_BAD_ARGUMENT;
  return search<saidx64_t>(text, n, start, length);
}

}  // extern "C"
