/* lumetra: the mean internal path length of 1000 random binary trees of n
 * internal nodes, drawn through the cycle lemma.  A word of n 1s and n + 1
 * 0s is shuffled, the one rotation of it that is a preorder code is found,
 * and the internal path length of that code's tree is read from it
 * (cycle-code.h).  The random source, the program's own copy of rand()'s
 * generator, is never seeded: it starts from the state of seed 1, as rand()
 * does, so a given n prints the same line on every run and on every system.
 * Limits: 0 <= n <= 135818791, the largest n for which 1000 IPLs of at most
 * n(n - 1)/2 each add up exactly in 64 bits.  Cost: each trial is linear in
 * the word's 2n + 1 characters: one draw per character up to 32768
 * characters (n <= 16383), two beyond, where one more shuffle before the
 * first trial adds the draws of one trial; the draws come a block at a time
 * (draw-stream.h), and the two readings are branch-free passes.  Memory is
 * the word plus a table of one int for each height a word reaches, plus two
 * (no more than the tallest tree drawn is tall, plus two), each weighed
 * against the memory at hand before it is taken. */
#include <stdio.h>
#include <stdlib.h>

#include "cycle-code.h"
#include "decimal.h"
#include "draw-stream.h"
#include "lumetra-texts.h"
#include "memory-budget.h"

namespace {

const int kTrials = 1000;
const long long kMaxNodes = 135818791;

// The table of code_ipl: one int for each height the words so far reached,
// plus two, grown on demand and kept from tree to tree.
int *first_at;
size_t first_at_capacity;

// A larger table is weighed like the word before it is taken, so a table
// the memory at hand cannot hold ends the run with a message instead of a
// kill.
bool make_room_for_heights(size_t heights) {
  if (heights <= first_at_capacity) return true;
  size_t capacity = first_at_capacity == 0 ? 64 : first_at_capacity;
  while (capacity < heights) capacity *= 2;
  if (!memory_budget_allows_further(capacity * sizeof *first_at)) return false;
  void *grown = realloc(first_at, capacity * sizeof *first_at);
  if (grown == nullptr) return false;
  first_at = static_cast<int *>(grown);
  first_at_capacity = capacity;
  return true;
}

// Exchanges position j + k, `at`[k], with the one drawn from the k-th
// exchange's kDraws words, for k = 0, 1, ..., steps - 1 in this order.
template <int kDraws>
void exchange_run(unsigned char *word, unsigned char *at, const uint32_t *words,
                  uint64_t range, int steps) {
  for (int k = 0; k < steps; k++) {
    const int other = index_from_words<kDraws>(words + kDraws * k, range);
    const unsigned char kept = at[k];
    at[k] = word[other];
    word[other] = kept;
  }
}

// Every step exchanges with a position drawn from the whole word: one draw
// up to 32768 characters (n <= 16383), two beyond, so every position can be
// chosen at every size.  The words come a block at a time, so the
// exchanges of a block follow one another without a call between them.
void shuffle(unsigned char *word, int len, draw_stream *draws) {
  for (int j = 0; j < len;) {
    if (draws->next == kDrawBlock) draw_stream_refill(draws);
    const int left = kDrawBlock - draws->next;
    const int steps = len - j < left ? len - j : left;
    const uint32_t *words = draw_stream_words(draws);
    if (draws->draws == 1)
      exchange_run<1>(word, word + j, words, draws->range, steps);
    else
      exchange_run<2>(word, word + j, words, draws->range, steps);
    j += steps;
    draws->next += steps;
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
  const int len = (int)(2 * n + 1);
  // The word is filled at once: a length the memory at hand cannot hold is
  // refused here rather than killed by the kernel while it is filled.
  unsigned char *word = memory_budget_allows((unsigned long long)len)
                            ? static_cast<unsigned char *>(malloc((size_t)len))
                            : nullptr;
  if (word == nullptr) {
    fprintf(stderr, lumetra_text::kNoWordMemory, len);
    return 1;
  }
  for (int i = 0; i < len; i++) word[i] = i < n ? 1 : 0;
  static draw_stream draws;
  draw_stream_start(&draws, (unsigned)len);

  // Each trial shuffles the word as the previous one left it.  One pass of a
  // shuffle that exchanges every position with one drawn from the whole word
  // leaves the sorted word's 1s drifting towards its start, and the first
  // tree's IPL near 0.053 n^2 instead of 1.8 n^1.5: a bias of the mean that
  // grows as the square root of n (3 % at n = 10^6).  Where a step takes two
  // draws (beyond 32768 characters) the word is shuffled once before the
  // first trial, so the first tree drawn starts from a shuffled word.  Up to
  // n = 16383 the first trial shuffles the sorted word itself, one draw a
  // step, as the sampler's definition has it; the bias there is below 0.4 %,
  // half a standard error.
  if (len > (int)RANDOM15_RANGE) shuffle(word, len, &draws);
  long long total = 0;  // at most kTrials * n(n - 1)/2, which fits
  for (int trial = 0; trial < kTrials; trial++) {
    shuffle(word, len, &draws);
    const code_start code = find_code_start(word, len);
    if (!make_room_for_heights((size_t)code.height_span + 2)) {
      fputs(lumetra_text::kNoStackMemory, stderr);
      return 1;
    }
    total += code_ipl(word, len, code.start, first_at);
  }
  free(word);
  free(first_at);

  printf("%f\n", (double)total / 1000.0);
  if (fflush(stdout) != 0 || ferror(stdout)) {
    fputs(lumetra_text::kWriteError, stderr);
    return 1;
  }
  return 0;
}
