/* The complex N-th roots of unity, each with its N-th power formed by N - 1
 * products, written only against the COMPLEX interface: built as tessam with
 * the representation by value and as korvane with the one by handle, the
 * two print the same bytes for every N.  The whole table is composed in
 * memory and written at the end, so a run that fails leaves standard output
 * empty.  Cost: N(N - 1) products; by handle, N^2 records of the heap that
 * live until the end. */
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "COMPLEX.h"
#include "decimal.h"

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

// Writes the header and a line per root to `out`.  False when a number
// could not be made (the heap is exhausted, by handle); the table is then
// incomplete.  An N of 0 or less gives the header alone.
bool write_roots(FILE *out, int N) {
  fprintf(out, "%dth complex roots of unity\n", N);
  for (int i = 0; i < N; i++) {
    // The angle in double, product before quotient, then rounded to float;
    // 6.28318525 is the table's own constant, a little under 2 pi.
    const float r = (float)((i * 6.28318525) / N);
    // Explicitly double: C++'s float overloads would round differently.
    const float cosine = (float)cos((double)r);
    const float sine = (float)sin((double)r);
    const Complex t = COMPLEXinit(cosine, sine);
    if (COMPLEXfailed(t)) return false;
    fprintf(out, "%2d %6.3f %6.3f ", i, Re(t), Im(t));
    Complex x = t;
    for (int j = 0; j < N - 1; j++) {
      x = COMPLEXmult(t, x);
      if (COMPLEXfailed(x)) return false;
    }
    fprintf(out, "%6.3f %6.3f\n", Re(x), Im(x));
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fputs("usage: " PROGRAM_NAME " N\n", stderr);
    return 1;
  }
  int N;
  if (!read_order(argv[1], &N)) {
    fprintf(stderr, PROGRAM_NAME ": N must lie between %d and %d\n", INT_MIN, INT_MAX);
    return 1;
  }

  char *text = nullptr;
  size_t size = 0;
  FILE *table = open_memstream(&text, &size);
  if (table == nullptr) {
    fputs(PROGRAM_NAME ": out of memory for the output\n", stderr);
    return 1;
  }
  const bool complete = write_roots(table, N);
  const bool text_kept = !ferror(table);
  if (fclose(table) != 0 || !text_kept) {
    fputs(PROGRAM_NAME ": out of memory for the output\n", stderr);
    return 1;
  }
  if (!complete) {
    fprintf(stderr, PROGRAM_NAME ": out of memory: N = %d needs %lld complex numbers\n",
            N, (long long)N * N);
    return 1;
  }

  fwrite(text, 1, size, stdout);
  free(text);
  if (fflush(stdout) != 0 || ferror(stdout)) {
    fputs(PROGRAM_NAME ": cannot write the output\n", stderr);
    return 1;
  }
  return 0;
}
