/* lumetra: the mean internal path length of 1000 random binary trees of n
 * internal nodes, drawn through the cycle lemma.  A word of n '1's and n + 1
 * '0's is shuffled, the one rotation of it that is a preorder code is found,
 * and that code is parsed for the depths of the internal nodes.  The random
 * source, the program's own copy of rand()'s generator, is never seeded: it
 * starts from the state of seed 1, as rand() does, so a given n prints the
 * same line on every run and on every system.
 * Limits: 0 <= n <= 135818791, the largest n for which 1000 IPLs of at most
 * n(n - 1)/2 each add up exactly in 64 bits.  Cost: each trial is linear in
 * the word's 2n + 1 characters, and its random draws dominate: one per
 * character up to 32768 characters (n <= 16383), two beyond, where one more
 * shuffle before the first trial adds the draws of one trial (some 1.4 s of
 * processor time for the 1000 trials at n = 49999); memory is the word plus
 * a stack as deep as the tallest tree drawn, each weighed against the memory
 * at hand before it is taken. */
#include <stdio.h>
#include <stdlib.h>

#include "decimal.h"
#include "lumetra-texts.h"
#include "memory-budget.h"
#include "own-random.h"

namespace {

const int kTrials = 1000;
const long long kMaxNodes = 135818791;

int len;        // characters in the word: 2n + 1
long long ipl;  // IPL of the tree being parsed; at most n(n - 1)/2

// Depths of the right subtrees still to be parsed, innermost last.  It holds
// at most one entry per '1' of the word, and in practice as many as the
// tree is tall, so it grows on demand and is kept from tree to tree.
int *pending_depths;
size_t pending_count, pending_capacity;

// A larger stack is weighed like the word before it is taken, so a stack the
// memory at hand cannot hold ends the run with a message instead of a kill.
bool push_pending(int depth) {
  if (pending_count == pending_capacity) {
    const size_t capacity = pending_capacity == 0 ? 16 : 2 * pending_capacity;
    if (!memory_budget_allows_further(capacity * sizeof *pending_depths)) return false;
    void *grown = realloc(pending_depths, capacity * sizeof *pending_depths);
    if (grown == nullptr) return false;
    pending_depths = static_cast<int *>(grown);
    pending_capacity = capacity;
  }
  pending_depths[pending_count++] = depth;
  return true;
}

// (position + 1) mod len, for 0 <= position < len.
int next_position(int position) {
  return position + 1 == len ? 0 : position + 1;
}

// Parses the subtree whose preorder code starts at `position`, its root at
// `depth`; adds the depths of its internal nodes to ipl and returns the
// position after its code, or -1 when the stack could not grow.  Stops for
// any start: a walk over the word falls below its start within len steps.
// A loop over an explicit stack instead of one C++ frame per node, so a tall
// tree cannot exhaust the machine stack.
int ipl_calc(const char *word, int position, int depth) {
  pending_count = 0;
  for (;;) {
    if (word[position] == '1') {
      ipl += depth;
      depth += 1;  // the left subtree comes next; the right one waits
      if (!push_pending(depth)) return -1;
      position = next_position(position);
    } else {
      position = next_position(position);
      if (pending_count == 0) return position;
      depth = pending_depths[--pending_count];
    }
  }
}

// Every step exchanges with a position drawn from the whole word: one draw
// up to 32768 characters (n <= 16383), two beyond, so every position can be
// chosen at every size.
void shuffle(char *word) {
  for (int j = 0; j < len; j++) {
    const int r = own_random_index(len);
    const char kept = word[j];
    word[j] = word[r];
    word[r] = kept;
  }
}

// The cycle lemma: exactly one rotation has no proper prefix with more '0's
// than '1's.  A walk that falls below zero before a full turn rules out its
// start and every position inside it, so the next candidate is where it
// fell; the failed walks and the last one together take under 2 len steps.
int find_start(const char *word) {
  int start = 0;
  for (;;) {
    int position = start;
    int balance = 0;  // '1's minus '0's so far, in -1..len
    do {
      // Arithmetic rather than a test: the characters are random, and a
      // branch on each would be mispredicted half the time.
      balance += 2 * (word[position] - '0') - 1;
      position = next_position(position);
    } while (balance >= 0);
    if (position == start) return start;
    start = position;
  }
}

// atoi's reading (white space, a sign, digits up to the first other
// character; no digits give 0) without its undefined overflow: the magnitude
// stops growing past every accepted bound, which still reads as out of range.
long long read_count(const char *text) {
  long long value;
  read_decimal(text, kMaxNodes, &value);
  return value;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fputs(lumetra_text::kUsage, stderr);
    return 1;
  }
  const long long n = read_count(argv[1]);
  if (n < 0 || n > kMaxNodes) {
    fprintf(stderr, lumetra_text::kCountOutOfRange, kMaxNodes);
    return 1;
  }
  len = (int)(2 * n + 1);
  // The word is filled at once: a length the memory at hand cannot hold is
  // refused here rather than killed by the kernel while it is filled.
  char *word = memory_budget_allows((unsigned long long)len)
                   ? static_cast<char *>(malloc((size_t)len))
                   : nullptr;
  if (word == nullptr) {
    fprintf(stderr, lumetra_text::kNoWordMemory, len);
    return 1;
  }
  for (int i = 0; i < len; i++) word[i] = i < n ? '1' : '0';

  // Each trial shuffles the word as the previous one left it.  One pass of a
  // shuffle that exchanges every position with one drawn from the whole word
  // leaves the sorted word's '1's drifting towards its start, and the first
  // tree's IPL near 0.053 n^2 instead of 1.8 n^1.5: a bias of the mean that
  // grows as the square root of n (3 % at n = 10^6).  Where a step takes two
  // draws (beyond 32768 characters) the word is shuffled once before the
  // first trial, so the first tree drawn starts from a shuffled word.  Up to
  // n = 16383 the first trial shuffles the sorted word itself, one draw a
  // step, as the sampler's definition has it; the bias there is below 0.4 %,
  // half a standard error.
  if (len > (int)RANDOM15_RANGE) shuffle(word);
  long long total = 0;  // at most kTrials * n(n - 1)/2, which fits
  for (int trial = 0; trial < kTrials; trial++) {
    shuffle(word);
    const int start = find_start(word);
    ipl = 0;
    if (ipl_calc(word, start, 0) < 0) {
      fputs(lumetra_text::kNoStackMemory, stderr);
      return 1;
    }
    total += ipl;
  }
  free(word);
  free(pending_depths);

  printf("%f\n", (double)total / 1000.0);
  if (fflush(stdout) != 0 || ferror(stdout)) {
    fputs(lumetra_text::kWriteError, stderr);
    return 1;
  }
  return 0;
}
