/* The fingerprint search behind find_longest_repeat's threaded path: the
 * same answer as the suffix array's, computed by a search on the length
 * (repeat-fingerprints.cpp tells how).  Internal to the module. */
#ifndef STS_DATA_REPEAT_FINGERPRINTS_H
#define STS_DATA_REPEAT_FINGERPRINTS_H

#include <stddef.h>

/* text[0..n-1] not null when n > 0, start and length not null; threads >= 1
 * (0 counts as 1).  *start is the first position of the answer.  Returns
 * LONGEST_REPEAT_OK, LONGEST_REPEAT_NO_MEMORY, or LONGEST_REPEAT_BAD_ARGUMENT
 * for n >= 2^40 - 1. */
int longest_repeat_by_fingerprints(const unsigned char *text, size_t n, unsigned threads,
                                   size_t *start, size_t *length);

#endif
