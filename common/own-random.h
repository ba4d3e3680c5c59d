/* The programs' own copy of the generator behind the C library's
 * rand()/srand(): additive feedback of degree 31, seeded as srand() seeds
 * it, drawn inline with no lock and no call.  morvex and lumetra draw from
 * it, so they print the same numbers for the same seed on every C library
 * and system; a test compares it with this machine's rand() over millions
 * of outputs for many seeds.
 *
 * Word i of the sequence is the sum modulo 2^32 of words i - 31 and i - 3,
 * and each output is that word shifted right by one (0..2^31 - 1).  The
 * words are made a block at a time into one array behind the 31 the next
 * block needs, so a draw is a load, a shift and an index test.
 * C++ only: the state is one inline variable shared by every object of a
 * program that includes this header. */
#ifndef TOOLKIT_OWN_RANDOM_H
#define TOOLKIT_OWN_RANDOM_H

#include <stdint.h>

#include "random15.h"

constexpr int kOwnRandomLag = 31;  // the degree: words 31 and 3 places back
constexpr int kOwnRandomShortLag = 3;
constexpr int kOwnRandomBlock = 384;  // words made per refill: a multiple of 3
constexpr unsigned kOwnRandMax = 2147483647u;

struct own_random_state {
  uint32_t word[kOwnRandomLag + kOwnRandomBlock];  // the 31 last words, then a block
  static_assert(kOwnRandomBlock % kOwnRandomShortLag == 0,
                "the refill makes 3 words a step");
  int next;  // index of the next output word; the block end: none left
};

/* The state srand(seed) leaves: word 0 the seed as a signed 32-bit value (1
 * for seed 0), words 1 to 30 each 16807 times the previous modulo 2^31 - 1
 * (a negative remainder raised by 2^31 - 1), words 31 to 33 copies of words
 * 0 to 2, then 310 words made and thrown away. */
constexpr own_random_state own_random_seeded(unsigned seed) {
  constexpr int kSeedWords = 34, kDiscarded = 310;
  uint32_t r[kSeedWords + kDiscarded] = {};
  const int32_t first = (int32_t)seed;
  r[0] = (uint32_t)(first == 0 ? 1 : first);
  for (int i = 1; i < kOwnRandomLag; i++) {
    int64_t word = 16807 * (int64_t)(int32_t)r[i - 1] % 2147483647;
    if (word < 0) word += 2147483647;
    r[i] = (uint32_t)word;
  }
  for (int i = kOwnRandomLag; i < kSeedWords; i++) r[i] = r[i - kOwnRandomLag];
  for (int i = kSeedWords; i < kSeedWords + kDiscarded; i++)
    r[i] = r[i - kOwnRandomLag] + r[i - kOwnRandomShortLag];
  // Kept where a block leaves its last 31 words, with no block to draw from.
  own_random_state s = {};
  for (int i = 0; i < kOwnRandomLag; i++)
    s.word[kOwnRandomBlock + i] = r[kSeedWords + kDiscarded - kOwnRandomLag + i];
  s.next = kOwnRandomLag + kOwnRandomBlock;
  return s;
}

// An unseeded source starts as rand() does, from the state of seed 1.
inline own_random_state own_random = own_random_seeded(1);

inline void own_srand(unsigned seed) {
  own_random = own_random_seeded(seed);
}

/* Makes the next block behind the last 31 words.  Out of line: it runs once
 * per block, and the draws stay small where they are inlined.  Word i
 * needs word i - 3, so the three newest words ride in registers, three
 * words a step: no word waits on a store, and no register is shuffled. */
__attribute__((noinline)) inline void own_random_refill(own_random_state *s) {
  uint32_t *w = s->word;
  for (int i = 0; i < kOwnRandomLag; i++) w[i] = w[kOwnRandomBlock + i];
  uint32_t a = w[kOwnRandomLag - 3], b = w[kOwnRandomLag - 2], c = w[kOwnRandomLag - 1];
  for (int i = kOwnRandomLag; i < kOwnRandomLag + kOwnRandomBlock; i += 3) {
    a += w[i - kOwnRandomLag];
    w[i] = a;
    b += w[i + 1 - kOwnRandomLag];
    w[i + 1] = b;
    c += w[i + 2 - kOwnRandomLag];
    w[i + 2] = c;
  }
  s->next = kOwnRandomLag;
}

// The next output, 0..2^31 - 1: what rand() would return.
inline int own_rand() {
  own_random_state *s = &own_random;
  if (s->next == kOwnRandomLag + kOwnRandomBlock) own_random_refill(s);
  return (int)(s->word[s->next++] >> 1);
}

// 0..32767, reduced from own_rand() exactly as random15() reduces rand().
inline int own_random15() {
  return (int)((unsigned)own_rand() / ((kOwnRandMax + 1u) / RANDOM15_RANGE));
}

// An index uniform over 0..range-1, drawn as random_index() draws it.
inline int own_random_index(int range) {
  return random_index_from<own_random15>(range);
}

#endif
