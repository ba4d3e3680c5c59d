/* The toolkit's single random source: integers uniform in 0..32767.
 *
 * Every module draws through random15() so that a given seed of srand()
 * yields the same trees, shuffles and words on every machine with the same
 * C library.  The reduction keeps the top 15 bits of rand(), which on glibc
 * are its best-distributed bits; where RAND_MAX is 32767 it is the identity.
 * static inline keeps the helper out of every object's external symbols. */
#ifndef TOOLKIT_RANDOM15_H
#define TOOLKIT_RANDOM15_H

#include <stdlib.h>

#define RANDOM15_RANGE 32768u

static inline int random15(void) {
  return (int)((unsigned)rand() / ((RAND_MAX + 1u) / RANDOM15_RANGE));
}

#endif
