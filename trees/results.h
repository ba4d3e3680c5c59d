/* What morvex prints about a run for people, shared by morvex,
 * morvex-merge and morvex-uniform so that a merged run prints the very
 * bytes of one run over the same trees: the three averages lines, then in
 * table mode each table's heading and its "value count" lines, in
 * morvex's texts (morvex-texts.h).  The texts go out as terminal-text.h
 * says (Latin-1, or UTF-8 on a UTF-8 terminal); the numbers are the same
 * bytes either way. */
#ifndef MORVEX_RESULTS_H
#define MORVEX_RESULTS_H

#include <stdint.h>

#include "terminal-text.h"

/* The averages of double sums: sum / trees in double precision (0.0 / 0
 * is not a number, 0.0 / a negative R a negative zero), and EPL =
 * IPL / trees + 2N, 2N formed as an integer and then converted (exact for
 * N below 2^52). */
void print_averages(const text_stream &out, double height_sum, double ipl_sum,
                    double trees, uint64_t nodes);

/* The same from exact sums, each rounded to a double once.  A sum that
 * morvex adds up tree by tree in a double is exact below 2^53, so there
 * both print the same bytes. */
void print_exact_averages(const text_stream &out, unsigned __int128 height_sum,
                          unsigned __int128 ipl_sum, int64_t trees, uint64_t nodes);

// A table's heading: morvex_text::kHeightTable or kIplTable.
void print_table_heading(const text_stream &out, const char *heading);

// One line of a table: the value and its count, in decimal, one space
// between them.
void print_table_row(const text_stream &out, unsigned __int128 value,
                     unsigned __int128 count);

#endif
