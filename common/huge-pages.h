/* Blocks that a module fills whole and then reads at random, asked for in
 * huge pages where the system grants them on request.  A fault per 2 MB
 * instead of per 4 KB while the block is filled, and random reads that find
 * their page in the translation cache instead of walking the page tables. */
#ifndef TOOLKIT_HUGE_PAGES_H
#define TOOLKIT_HUGE_PAGES_H

#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

/* A block of `bytes` (not zero-filled) aligned to 2 MB, released with
 * free(); a null pointer when it cannot be had. */
static inline void *allocate_in_huge_pages(size_t bytes) {
  void *block = NULL;
  if (posix_memalign(&block, (size_t)1 << 21, bytes) != 0) return NULL;
#ifdef MADV_HUGEPAGE
  madvise(block, bytes, MADV_HUGEPAGE);  // advice only: a refusal changes nothing
#endif
  return block;
}

/* A zero-filled block of `bytes`, released with free(); a null pointer when
 * it cannot be had.  Built with ALGOKIT_HUGE_PAGES, in huge pages; else it
 * is calloc's, so an object module delivered to C callers refers to the C
 * library alone. */
static inline void *allocate_zeroed(size_t bytes) {
#ifdef ALGOKIT_HUGE_PAGES
  void *block = allocate_in_huge_pages(bytes);
  if (block != NULL) memset(block, 0, bytes);
  return block;
#else
  return calloc(1, bytes);
#endif
}

#endif
