/* The tallies of many inputs added up as one run: what morvex-merge prints
 * and what any reader of a set of tallies files starts from.
 *
 * Every input must hold at least one record (an empty file is what a run
 * that failed before writing leaves), all records of one kind, one N, and
 * all with tables or all without; no two may share a tree (records of one
 * kind, N and seed whose trees [first-tree, first-tree + R) overlap: the
 * parts of one run split by their first tree do not), so that what is
 * added up is what was run, each tree once.  A record of R <= 0 holds no
 * trees.  Sums and counts are added as 64-bit integers, refused rather than
 * wrapped past 2^63 - 1; the square sums then stay below 2^126 (each
 * record's is at most its sum squared).  Whether the records are the
 * parts of one run, and of which, is found as well: of one seed, with no
 * trees missing between them.
 *
 * Cost: O(n log n) for n records and table rows read: the records' rows
 * are gathered and folded into the merged tables whenever they are as many
 * as the tables hold, and the check of shared trees sorts the records.
 * Memory: the merged tables, 16 bytes an entry, up to twice that while rows
 * wait to be folded in, beside the tables of the record being merged (each
 * freed once merged), 40 bytes a record of trees, the inputs' names and,
 * when asked for, 48 bytes an input of what was seen of it, all weighed against
 * the memory at hand as read once at the start (tally_memory).  Blocks of
 * 128 KiB and more are mapped and unmapped one by one (mallopt), so that
 * the heap keeps no freed pages the weighing does not see.  Prints
 * nothing. */
#ifndef MORVEX_TALLY_MERGE_H
#define MORVEX_TALLY_MERGE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "tallies.h"

struct merged_tallies {
  tally_kind kind = tally_kind::p;
  uint64_t nodes = 0;
  bool tables = false;
  int64_t records = 0;
  // The R to divide by: the sum of the positive Rs, or, when no record
  // holds trees, the sum of all of them (the R of a run of no trees).
  int64_t trees = 0;
  int64_t height_sum = 0, ipl_sum = 0;
  // Whether the square sums are known: every record that holds trees knew
  // its own (tallies.h: version 2, or version 1 with tables).
  bool squares = true;
  unsigned __int128 height_square_sum = 0, ipl_square_sum = 0;
  std::vector<tally_entry> heights, ipls;  // with tables: ascending, counts summed
  // The one run the records are the parts of, whose record morvex-merge -T
  // writes: when the records that hold trees are of one seed and hold
  // together its trees first_tree .. first_tree + trees - 1, none missing
  // and at most 2^31 - 1 of them, or when a lone record holds none, its
  // seed and first tree, and not_one_run is empty.  Otherwise not_one_run
  // says why not (tallies-texts.h), naming the records' places.
  int seed = 0;
  uint64_t first_tree = 0;
  std::string not_one_run;
};

/* The standard error of the mean of `trees` values whose sum is `sum` and
 * whose squares add up to `square_sum`: sqrt(s^2 / R) with the sample
 * variance s^2 = (R Q - S^2) / (R (R - 1)).  The difference is taken in
 * whole numbers, Q - floor(S^2 / R) less the remainder's fraction, so no
 * digits cancel and the result is rounded only at the end, where
 * Q - S^2 / R computed in doubles loses every digit once Q passes 2^53.
 * NaN for fewer than two trees. */
double standard_error_of_mean(int64_t trees, int64_t sum, unsigned __int128 square_sum);

/* The run the records must be, when the caller knows it: R trees of the
 * seed S from the first tree F (morvex-uniform -r, -s, -o).  A run of
 * morvex's kinds (b, p) split into k parts has them seeded S, S + 1, ...,
 * S + k - 1, wrapped to the int range, each from tree 0; a run of
 * morvex-uniform's, all of seed S and from their own first trees.  Either
 * way the records that hold trees must hold together exactly the run's R
 * trees, each once, and none other; with R <= 0 the run writes one record,
 * of R trees, seed S and first tree F, and that must be all there is. */
struct run_asked {
  int trees = 0, seed = 0;
  uint64_t first_tree = 0;
};

/* What the merge saw of an input file once it had read it to its end: the
 * file, the bytes read, and its size and modification time then, so that
 * a caller that reads it again can tell, as far as the file system shows,
 * whether it is still what was merged. */
struct tally_input_seen {
  uint64_t device, inode;
  int64_t bytes, size;
  int64_t mtime_seconds;
  long mtime_nanoseconds;

  // Whether the open file `fd` is that file, of that size and time.
  bool is_file(int fd) const;
};

/* Reads every record of `inputs` in turn (paths; "-" is standard input)
 * into *out (output), checked and added up as above, and, when `asked` is
 * not null, checked to be that run.  When `seen` is not null it gets
 * (output) what was seen of each input that is a path, in their order,
 * weighed with the rest.  False at the first fault, with *why (output)
 * giving its place ("name:line: ...", the name escaped) and its reason
 * (tallies-texts.h). */
bool merge_tally_inputs(const std::vector<std::string> &inputs, merged_tallies *out,
                        std::string *why, const run_asked *asked = nullptr,
                        std::vector<tally_input_seen> *seen = nullptr);

#endif
