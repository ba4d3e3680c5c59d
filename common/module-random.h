/* The random source of a module (vestrel, bin-tree), chosen when it is
 * compiled.  By default rand() reduced to 15 bits: the delivered vestrel.o
 * draws from the process-wide source its C callers seed with srand(), and
 * the module tests script rand().  Built for a program of the toolkit
 * (ALGOKIT_OWN_RANDOM defined), the same code draws from the program's own
 * inline generator, which the program seeds with own_srand(). */
#ifndef TOOLKIT_MODULE_RANDOM_H
#define TOOLKIT_MODULE_RANDOM_H

#ifdef ALGOKIT_OWN_RANDOM
#include "own-random.h"
static inline int module_random15() {
  return own_random15();
}
#else
#include "random15.h"
static inline int module_random15() {
  return random15();
}
#endif

static inline int module_random_index(int range) {
  return random_index_from<module_random15>(range);
}

#endif
