/* Longest repeated substring of a byte string, through a suffix array.
 *
 * A zero byte ends every suffix that holds it, as in a C string, so no repeat
 * ever holds a zero byte; the two occurrences may overlap.  Among equally
 * long repeats the answer is the one that sorts first, bytes compared as
 * unsigned values.  Cost: the suffix array (libdivsufsort, O(n log n) worst
 * case, near linear in practice) and two linear passes; memory about 9 bytes
 * per input byte (the caller's text plus two arrays of 32-bit indices), 17
 * when the text is too long for 32-bit indices.  Pure functions: nothing is
 * printed, nothing kept between calls, the text is only read.  Compiles as C
 * and as C++. */
#ifndef STS_DATA_LONGEST_REPEAT_H
#define STS_DATA_LONGEST_REPEAT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Return codes of the searches. */
enum {
  LONGEST_REPEAT_OK = 0,
  LONGEST_REPEAT_NO_MEMORY = -1,   /* the index arrays could not be allocated */
  LONGEST_REPEAT_BAD_ARGUMENT = -2 /* null pointers, or a length the library refuses */
};

/* Finds the longest substring of text[0..n-1] that occurs at least twice and
 * holds no zero byte; among equally long ones, the smallest in byte order.
 *   text    [0..n-1] the bytes, any values; may be null only when n is 0.
 *           Not written, and need not be zero-terminated.
 *   start   out: index in text of one occurrence of the answer.
 *   length  out: its length, 0 when no byte repeats (outside zero bytes)
 *           and when n < 2; start is then 0.
 * Returns LONGEST_REPEAT_OK, or a negative code with *start and *length
 * untouched.  Allocates about 8n bytes for the call and frees them before
 * returning. */
int find_longest_repeat(const unsigned char *text, size_t n, size_t *start,
                        size_t *length);

/* The same search on `threads` threads (0: as many as the process may run
 * on), by fingerprints rather than a suffix array: same arguments, same
 * answer for every thread count, *start the answer's first position.
 * LONGEST_REPEAT_BAD_ARGUMENT also for n >= 2^40 - 1.  Scratch: at most
 * 7.25n bytes and 1 MiB, within longest_repeat_scratch_bytes for texts of
 * 1 MiB and more.  find_longest_repeat takes this path itself
 * from 1 MiB of text when the process may run on more than one processor. */
int find_longest_repeat_threads(const unsigned char *text, size_t n, unsigned threads,
                                size_t *start, size_t *length);

/* The same search by the suffix array alone, on the calling thread, in
 * longest_repeat_scratch_bytes(n) of scratch: for a caller that cannot
 * spare what the threaded path holds.  Same arguments, same results. */
int find_longest_repeat_sorted(const unsigned char *text, size_t n, size_t *start,
                               size_t *length);

/* The processors this process may run on (taskset and a control group's
 * cpuset count): the threads find_longest_repeat's threaded path runs. */
unsigned longest_repeat_processors(void);

/* What the threaded path may hold beyond the text on `threads` threads: its
 * scratch, within 8n, and 4 MiB a thread and 32 MiB besides for what the
 * threads bring (their stacks, the allocator's heap of each thread, tables
 * rounded up to 2 MB pages), which a memory group counts as taken. */
static inline unsigned long long longest_repeat_threaded_bytes(size_t n,
                                                               unsigned threads) {
  return 8ull * n + ((unsigned long long)threads + 8) * (4ull << 20);
}

/* The same search done with 64-bit indices whatever n is (16n bytes of
 * scratch); find_longest_repeat takes this path itself when n exceeds
 * 2^31 - 1.  Same arguments, same results. */
int find_longest_repeat_wide(const unsigned char *text, size_t n, size_t *start,
                             size_t *length);

/* The scratch find_longest_repeat allocates for n bytes of text: two arrays
 * of 32-bit indices up to 2^31 - 1 bytes, of 64-bit ones past.  A caller
 * about to read that much text can weigh it against the memory at hand. */
static inline unsigned long long longest_repeat_scratch_bytes(size_t n) {
  return (unsigned long long)n * (n > 2147483647u ? 16 : 8);
}

/* The length of the common prefix of p and q: positions are counted from the
 * first while the byte of p is not zero and equals the byte of q, and never
 * beyond limit positions.  Both must be readable for limit bytes: the
 * comparison may look at bytes past the first zero or mismatch, up to limit. */
size_t comlen(const unsigned char *p, const unsigned char *q, size_t limit);

#ifdef __cplusplus
}
#endif

#endif
