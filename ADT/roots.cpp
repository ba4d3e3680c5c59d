/* The complex N-th roots of unity, each with its N-th power formed by N - 1
 * products, written only against the COMPLEX interface: built as tessam with
 * the representation by value and as korvane with the one by handle, the
 * two print the same bytes for every N.  Each line goes out as soon as its
 * power is formed, so a reader of a pipe sees the first lines at once.
 * Cost: N(N - 1) products; by handle, N^2 records of the heap that live
 * until the end, compared with the memory at hand before the first is made;
 * should the heap refuse one all the same, the run stops after the lines
 * already written. */
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "COMPLEX.h"
#include "decimal.h"
#include "memory-budget.h"
#include "roots-texts.h"

#ifndef PROGRAM_NAME
#error "PROGRAM_NAME names the program in its messages"
#endif

namespace {

// atoi's reading (white space, a sign, digits up to the first other
// character; no digits give 0), but a value outside the int range is
// refused instead of being undefined.
bool read_order(const char *text, int *order) {
  long long value;
  read_decimal(text, (long long)INT_MAX + 1, &value);
  if (value > INT_MAX || value < INT_MIN) return false;
  *order = (int)value;
  return true;
}

enum table_outcome { TABLE_WRITTEN, TABLE_NO_MEMORY, TABLE_WRITE_FAILED };

// Whether standard output took everything so far; flushing each line is what
// lets a reader see it while the next one is computed.
bool line_delivered() {
  return fflush(stdout) == 0 && !ferror(stdout);
}

// Writes the header and a line per root on standard output.  A number that
// could not be made (the heap is exhausted, by handle) ends the table after
// its last whole line; so does a failed write, rather than compute lines no
// one can read.  An N of 0 or less gives the header alone.
table_outcome write_roots(int N) {
  printf(roots_text::kHeading, N);
  if (!line_delivered()) return TABLE_WRITE_FAILED;
  for (int i = 0; i < N; i++) {
    // The angle in double, product before quotient, then rounded to float;
    // 6.28318525 is the table's own constant, a little under 2 pi.
    const float r = (float)((i * 6.28318525) / N);
    // Explicitly double: C++'s float overloads would round differently.
    const float cosine = (float)cos((double)r);
    const float sine = (float)sin((double)r);
    const Complex t = COMPLEXinit(cosine, sine);
    if (COMPLEXfailed(t)) return TABLE_NO_MEMORY;
    Complex x = t;
    for (int j = 0; j < N - 1; j++) {
      x = COMPLEXmult(t, x);
      if (COMPLEXfailed(x)) return TABLE_NO_MEMORY;
    }
    // Both pieces once the power is formed, so that no half line is left
    // when a product cannot be made.
    printf("%2d %6.3f %6.3f ", i, Re(t), Im(t));
    printf("%6.3f %6.3f\n", Re(x), Im(x));
    if (!line_delivered()) return TABLE_WRITE_FAILED;
  }
  return TABLE_WRITTEN;
}

int out_of_memory(int N) {
  fprintf(stderr, roots_text::kOutOfMemory, PROGRAM_NAME, N, (long long)N * N);
  return 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, roots_text::kUsage, PROGRAM_NAME);
    return 1;
  }
  int N;
  if (!read_order(argv[1], &N)) {
    fprintf(stderr, roots_text::kOrderOutOfRange, PROGRAM_NAME, INT_MIN, INT_MAX);
    return 1;
  }

  // Every record lives to the end, so the whole need is known before the
  // first one is made.
  if (N > 0 && !memory_budget_allows(COMPLEXheap_need((unsigned long long)N * N)))
    return out_of_memory(N);
  switch (write_roots(N)) {
    case TABLE_WRITTEN:
      return 0;
    case TABLE_NO_MEMORY:
      return out_of_memory(N);
    case TABLE_WRITE_FAILED:
      break;
  }
  fprintf(stderr, roots_text::kWriteError, PROGRAM_NAME);
  return 1;
}
