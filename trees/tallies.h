/* What morvex prints about a run, and the exact tallies of a run, shared by
 * morvex and morvex-merge so that a merged run prints the very bytes of one
 * run over the same trees.
 *
 * Results (standard output): the three averages lines, then in table mode
 * the heading and the "value count" lines of each table.
 *
 * Tallies (morvex -T): lines of a word and a decimal integer, the integers
 * written without a plus sign or leading zeros:
 *
 *   morvex-tallies 1
 *   kind p               b or p
 *   nodes 50             N
 *   trees 200            R, as given (0 or negative: no trees)
 *   seed 1               the seed the run used
 *   height-sum 2159      sum of the heights of the R trees
 *   ipl-sum 51649        sum of their IPLs, each read in full
 *   heights              table mode only: one "value count" line per
 *   3 1                  height with a non-zero count, ascending,
 *   ...
 *   ipls                 then the same for the IPLs
 *   ...
 *   end
 *
 * Sums and counts are exact 64-bit integers.  The closing "end" tells a
 * complete record from a cut one; records may follow one another in one
 * stream. */
#ifndef MORVEX_TALLIES_H
#define MORVEX_TALLIES_H

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

// The three averages lines on standard output: sums / trees in double
// precision (0.0 / 0 is not a number, 0.0 / a negative R a negative zero)
// and EPL = IPL / trees + 2N, 2N formed as an integer.
void print_averages(double height_sum, double ipl_sum, double trees, int nodes);

// The tables' headings are morvex_text::kHeightTable and kIplTable.
// One line of a table, "value count"; the same line serves the tallies.
void print_table_entry(int64_t value, int64_t count);

struct tally_entry {
  int64_t value, count;
};

struct run_tallies {
  char kind = 0;
  int nodes = 0, trees = 0, seed = 0;
  int64_t height_sum = 0, ipl_sum = 0;
  bool tables = false;
  std::vector<tally_entry> heights, ipls;  // ascending values, counts >= 1
};

// Tallies on standard output: the lines up to "ipl-sum", then, between
// them, the two table headings and the closing line; the table lines are
// print_table_entry's.
void write_tally_header(const run_tallies &t);
extern const char kTallyHeightsLine[];  // "heights\n"
extern const char kTallyIplsLine[];     // "ipls\n"
extern const char kTallyEndLine[];      // "end\n"

enum tally_read_result { TALLY_READ, TALLY_NO_MORE, TALLY_BAD };

// Reads the next record from `in` into *t (output).  TALLY_NO_MORE at the
// end of the stream before a record begins; TALLY_BAD for a record that is
// malformed, cut short, or does not add up (table counts that do not sum
// to R, entries whose values do not sum to the sums, values outside what
// trees of N nodes can have), with *why (output) saying so and *line
// (input and output: lines read so far) at the offending line.  A table
// the memory at hand cannot hold is refused the same way.
tally_read_result read_tallies(FILE *in, run_tallies *t, long *line, std::string *why);

#endif
