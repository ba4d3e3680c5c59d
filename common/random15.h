/* The C library's random source reduced to integers uniform in 0..32767.
 *
 * The modules draw through random15() so that a given seed of srand()
 * yields the same trees, shuffles and words on every machine with the same
 * C library.  The reduction keeps the top 15 bits of rand(), which on glibc
 * are its best-distributed bits; where RAND_MAX is 32767 it is the identity.
 * static inline keeps the helper out of every object's external symbols.
 * The programs themselves draw from their own copy of the generator
 * (own-random.h); the modules draw here unless built for a program
 * (module-random.h).  C++ only. */
#ifndef TOOLKIT_RANDOM15_H
#define TOOLKIT_RANDOM15_H

#include <stdlib.h>

#define RANDOM15_RANGE 32768u

static inline int random15(void) {
  return (int)((unsigned)rand() / ((RAND_MAX + 1u) / RANDOM15_RANGE));
}

/* An index uniform over 0..range-1, for 1 <= range <= INT_MAX, from the
 * 15-bit source `draw`.
 *
 * Up to 32768 positions one draw r gives floor(range * r / 32768), the
 * index a shuffle of that size is defined to draw.  One 15-bit draw
 * reaches only 32768 distinct indices, so a larger range takes two draws,
 * x = r1 * 32768 + r2 (30 bits, r1 drawn first), and
 * floor(range * x / 2^30); past 2^30 positions a third draw extends x to
 * 45 bits.  Every step is exact integer arithmetic and stays below range.
 * A template over the source, so a program's own inline generator and the
 * C library's rand() share it. */
template <int (*draw)()>
inline int random_index_from(int range) {
  const unsigned long long n = (unsigned long long)range;
  if (n <= RANDOM15_RANGE) return (int)((n * (unsigned)draw()) >> 15);
  const unsigned long long high = (unsigned)draw();
  const unsigned long long x = high << 15 | (unsigned)draw();
  if (n <= 1ull << 30) return (int)((n * x) >> 30);
  /* floor(n * (x * 2^15 + r3) / 2^45) without the 76-bit product: the
   * fraction of n * r3 / 2^15 cannot carry past the division by 2^30. */
  const unsigned long long r3 = (unsigned)draw();
  return (int)((n * x + ((n * r3) >> 15)) >> 30);
}

// random_index_from over rand().
static inline int random_index(int range) {
  return random_index_from<random15>(range);
}

#endif
