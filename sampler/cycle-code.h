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
 * Limits: 1 <= len <= INT_MAX - 1.  Cost: one pass each, the scan with a
 * table of one int per height, as many as the tree is tall plus two. */
#ifndef LUMETRA_CYCLE_CODE_H
#define LUMETRA_CYCLE_CODE_H

/* What the cycle lemma finds in a word: the code's start (0..len - 1) and
 * how far its heights range, which bounds the tree's height. */
struct code_start {
  int start;
  int height_span;  // the highest height minus the lowest, 0..len
};

/* The start of the code in word[0..len-1] (1 <= len), and the span of its
 * heights.  Branch-free on the bytes: a new lowest height is rare (some
 * square root of len times), so its test is predicted. */
inline code_start find_code_start(const unsigned char *word, int len) {
  int height = 0, lowest = 0, highest = 0, lowest_after = 0;
  for (int i = 0; i < len; i++) {
    height += 2 * word[i] - 1;
    if (height < lowest) {
      lowest = height;
      lowest_after = i + 1;
    }
    highest = height > highest ? height : highest;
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
  int h = *height;
  long long sum = *spans;
  for (int i = count - 1; i >= 0; i--) {
    const int position = first_position + i;
    first_at[h + 1] = position + 1;
    const int one = bytes[i];
    h += 1 - 2 * one;
    // A 1 brings the height down to h; its subtree ends where h - 1 comes
    // first, which is recorded at first_at[h].  A 0 adds nothing.
    sum += (first_at[h] - position) & -one;
  }
  *height = h;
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
