/* The two readings lumetra makes of a shuffled word: the start of its one
 * rotation that is the preorder code of a binary tree (the cycle lemma),
 * and the internal path length of that tree.  A word here is `len` bytes,
 * each 1 (an internal node) or 0 (an external one), with one 0 more than
 * 1s, read cyclically.
 *
 * Both read the word's heights: the height before a position is the number
 * of 1s minus the number of 0s before it, H(0) = 0 and H(len) = -1.
 * - The code starts right after the first place where the height is
 *   lowest: from there every proper prefix stays at or above its start,
 *   and every other rotation has a prefix that falls below it.
 * - A node whose 1 stands at code position m spans positions m to
 *   t(m) - 1, t(m) being the first position after m where the code's height
 *   is H(m) - 1; it holds (t(m) - m - 1) / 2 internal nodes, itself
 *   included.  The IPL is the sum over the internal nodes of their proper
 *   internal descendants: (sum of the spans - n) / 2 - n.
 * The spans come from one backward scan that keeps, for every height, the
 * first position after the scan where the code has it: each step stores one
 * position and reads one, and no step waits on what the one before it
 * read, where a walk down the tree waits on each node's depth and branches
 * on each random byte.
 * Limits: 1 <= len <= INT_MAX - 8.  Cost: one pass each, about half a
 * cycle a byte for the start (eight bytes a step) and three for the scan,
 * whose table holds one int for each height the word reaches, plus two. */
#ifndef LUMETRA_CYCLE_CODE_H
#define LUMETRA_CYCLE_CODE_H

#include <stdint.h>
#include <string.h>

/* What the cycle lemma finds in a word: the code's start (0..len - 1) and
 * how far its heights range, which bounds the tree's height. */
struct code_start {
  int start;
  int height_span;  // the highest height minus the lowest, 0..len
};

namespace cycle_code_detail {

/* The heights within a group of eight bytes b0..b7 read as bits 0..7 of
 * its index: the lowest and the highest height after each of its bytes,
 * and the height after the last, all from 0 before the first. */
struct group_heights {
  signed char lowest, highest, end;
};

struct group_table {
  group_heights of[256];
};

constexpr group_table make_group_table() {
  group_table t = {};
  for (int bits = 0; bits < 256; bits++) {
    int height = 0, lowest = 8, highest = -8;
    for (int i = 0; i < 8; i++) {
      height += (bits >> i & 1) ? 1 : -1;
      lowest = height < lowest ? height : lowest;
      highest = height > highest ? height : highest;
    }
    t.of[bits] = {(signed char)lowest, (signed char)highest, (signed char)height};
  }
  return t;
}

inline constexpr group_table kGroups = make_group_table();

/* Eight bytes of 0 or 1 as the bits of one byte, the first byte lowest:
 * the product puts byte i's bit at bit 56 + i, without carries. */
inline unsigned group_bits(const unsigned char *bytes) {
  uint64_t eight;
  memcpy(&eight, bytes, sizeof eight);
  return (unsigned)((eight * 0x0102040810204080ull) >> 56);
}

}  // namespace cycle_code_detail

/* The start of the code in word[0..len-1] (1 <= len), and the span of its
 * heights.  Eight bytes a step through a table of their heights; a group
 * that holds a new lowest height is rare (some square root of len times
 * over a random word), so that test is predicted, and only the last such
 * group is read byte by byte for the place. */
inline code_start find_code_start(const unsigned char *word, int len) {
  using cycle_code_detail::kGroups;
  int height = 0, lowest = 0, highest = 0;
  // The first group holding the lowest height, and the height before it.
  int lowest_group = 0, height_before_group = 0;
  int i = 0;
  for (; i + 8 <= len; i += 8) {
    const cycle_code_detail::group_heights g =
        kGroups.of[cycle_code_detail::group_bits(word + i)];
    if (height + g.lowest < lowest) {
      lowest = height + g.lowest;
      lowest_group = i;
      height_before_group = height;
    }
    highest = height + g.highest > highest ? height + g.highest : highest;
    height += g.end;
  }
  // The bytes past the last whole group, then the group's own bytes.
  int lowest_after = 0;
  for (; i < len; i++) {
    height += 2 * word[i] - 1;
    if (height < lowest) {
      lowest = height;
      lowest_after = i + 1;
    }
    highest = height > highest ? height : highest;
  }
  if (lowest_after == 0) {  // the lowest height lies in a group: the total -1 is below 0
    height = height_before_group;
    for (int j = lowest_group;; j++) {
      height += 2 * word[j] - 1;
      if (height == lowest) {
        lowest_after = j + 1;
        break;
      }
    }
  }
  return {lowest_after == len ? 0 : lowest_after, highest - lowest};
}

namespace cycle_code_detail {

/* Scans bytes[count - 1] down to bytes[0], the code positions from
 * first_position + count - 1 down to first_position.  `height` enters as
 * the code's height after the last of them and leaves as its height before
 * the first; `first_at[h + 1]` is the first position past the scan where
 * the code's height is h (h >= -1).  Adds the span of each 1 to *spans. */
inline void scan_back(const unsigned char *bytes, int count, int first_position,
                      int *first_at, int *height, long long *spans) {
  // Machine-word indices and sums: no widening between a height and its slot.
  long h = *height;
  long long sum = *spans;
  for (long i = count - 1; i >= 0; i--) {
    const long position = first_position + i;
    first_at[h + 1] = (int)position + 1;
    const long one = bytes[i];
    h += 1 - 2 * one;
    // A 1 brings the height down to h; its subtree ends where h - 1 comes
    // first, which is recorded at first_at[h].  A 0 adds nothing.
    sum += (first_at[h] - position) * one;
  }
  *height = (int)h;
  *spans = sum;
}

}  // namespace cycle_code_detail

/* The IPL of the tree whose preorder code is word[0..len-1] read cyclically
 * from `start`, for a word of n = (len - 1) / 2 ones whose code starts
 * there.  `first_at` has room for the code's height span plus two ints
 * (as find_code_start reports it); its contents on entry do not matter. */
inline long long code_ipl(const unsigned char *word, int len, int start, int *first_at) {
  int height = -1;
  long long spans = 0;
  // The code is word[start..len-1] and then word[0..start-1]; the scan runs
  // backward, the wrapped part first.
  cycle_code_detail::scan_back(word, start, len - start, first_at, &height, &spans);
  cycle_code_detail::scan_back(word + start, len - start, 0, first_at, &height, &spans);
  const long long n = (len - 1) / 2;
  return (spans - n) / 2 - n;
}

#endif
