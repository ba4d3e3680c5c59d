/* What morvex-uniform writes, through morvex's own writers so that its
 * output is morvex's: the averages and tables of results.h, each mean the
 * exact sum rounded to a double once and divided by R; and the tallies
 * record of tallies.h, of kind uniform-b or uniform-p, with the run's
 * first tree, which morvex-merge adds up with the records of the other
 * parts of one run and refuses to mix with morvex's own. */
#ifndef UNIFORM_OUTPUT_H
#define UNIFORM_OUTPUT_H

#include <stdint.h>
#include <stdio.h>

#include "terminal-text.h"
#include "uniform-run.h"

// The three averages lines and, with `tables`, the two tables.
void print_uniform_results(const text_stream &out, const uniform_run::totals &t,
                           int trees, uint64_t nodes, bool tables);

struct uniform_tally_head {
  char kind;  // 'b' or 'p'
  uint64_t nodes;
  int trees;
  int seed;
  uint64_t first_tree;
  bool tables;
};

// The record, or nothing and false when a sum or a table value passes
// 2^63 - 1 (the square sums, at most the sums squared, then fit too).
bool write_uniform_tallies(FILE *out, const uniform_tally_head &h,
                           const uniform_run::totals &t);

#endif
