/* The exact tallies of a run (-T), a machine format: their writer, for
 * morvex and morvex-uniform, and their reader, for morvex-merge and every
 * program that reads tallies (tally-merge.h adds up the records of many
 * inputs).
 *
 * A record is lines of a word and a decimal integer, the integers written
 * without a plus sign or leading zeros.  Version 2, which the writer
 * writes:
 *
 *   morvex-tallies 2
 *   kind p                  b, p (morvex), uniform-b or uniform-p (morvex-uniform)
 *   nodes 50                N: 2 to 2^31 - 1 for b, 1 to 2^31 - 1 for p,
 *                           1 to 2^48 for uniform-b and uniform-p
 *   trees 200               R, as given (0 or negative: no trees)
 *   seed 1                  the seed the run used
 *   first-tree 0            the record holds trees first-tree .. first-tree + R - 1
 *                           of its seed's sequence: 0 for b and p, 0 to 10^17
 *                           for the uniform kinds
 *   height-sum 2159         the sum of the heights of the R trees
 *   ipl-sum 51649           the sum of their IPLs
 *   height-square-sum 23441 the sum of the squares of their heights
 *   ipl-square-sum 13...    the sum of the squares of their IPLs
 *   heights                 table mode only: one "value count" line per
 *   3 1                     height with a non-zero count, ascending,
 *   ...
 *   ipls                    then the same for the IPLs
 *   ...
 *   end
 *
 * Sums, table values and counts are signed 64-bit integers (a run whose
 * sums would pass 2^63 - 1 writes no record), the square sums unsigned
 * 128-bit ones: they never pass (sum of the values)^2 < 2^126.  The
 * closing "end" tells a complete record from a cut one; records may follow
 * one another in one stream.
 *
 * Version 1, which the reader still reads, has neither first-tree for
 * kinds b and p (their records start at tree 0) nor the two square sums;
 * its uniform kinds have first-tree.  The reader works a version 1
 * record's square sums out of its tables when it has them; without tables
 * they are unknown. */
#ifndef MORVEX_TALLIES_H
#define MORVEX_TALLIES_H

#include <stdint.h>
#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

// The model a record's trees come from: its kind word names it, so that
// records of different models never merge.
enum class tally_kind { b, p, uniform_b, uniform_p };
const char *tally_kind_word(tally_kind kind);  // "b", "p", "uniform-b", "uniform-p"

// The largest N of the uniform kinds and their largest first tree, as
// morvex-uniform takes them (-N, -o).
inline constexpr uint64_t kTallyMostUniformNodes = uint64_t{1} << 48;
inline constexpr uint64_t kTallyMostFirstTree = 100000000000000000ULL;  // 10^17

struct tally_entry {
  int64_t value, count;
};

struct run_tallies {
  int version = 2;  // as read, 1 or 2; the writer writes version 2 whatever it holds
  tally_kind kind = tally_kind::p;
  uint64_t nodes = 0;
  int trees = 0, seed = 0;
  uint64_t first_tree = 0;
  int64_t height_sum = 0, ipl_sum = 0;
  // Whether the two square sums are known: always for version 2, from the
  // tables for version 1.
  bool squares = false;
  unsigned __int128 height_square_sum = 0, ipl_square_sum = 0;
  bool tables = false;
  std::vector<tally_entry> heights, ipls;  // ascending values, counts >= 1
};

// ---- The writer ----

// The rows of a table in ascending order of value, one a call: each call
// fills *row (output) and returns true, or returns false after the last.
using tally_rows = std::function<bool(tally_entry *row)>;

// A record on `out`: the lines up to ipl-square-sum from `t`, then, when
// t.tables, "heights", the rows `heights` gives, "ipls", the rows `ipls`
// gives; then "end".  The rows go out as they come, never gathered first,
// so a run writes them from its own counts.
void write_tallies(FILE *out, const run_tallies &t, const tally_rows &heights,
                   const tally_rows &ipls);
// The same with the rows of t.heights and t.ipls.
void write_tallies(FILE *out, const run_tallies &t);
// The rows of `table`, which must outlive them.
tally_rows tally_rows_of(const std::vector<tally_entry> &table);

// ---- The reader ----

// The heights and IPLs that binary trees of `nodes` (1 or more) nodes can
// have: a root alone has height 1 and IPL 0; the least are those of the
// complete tree, ceil(log2(N + 1)) and the sum of floor(log2 i) over
// i = 1..N, the greatest those of a path, N and N(N - 1)/2.  Exact for
// every N below 2^63: the IPLs stay below 2^125.
struct tree_bounds {
  unsigned __int128 least_height, most_height, least_ipl, most_ipl;
};
tree_bounds bounds_of_trees(uint64_t nodes);

// The IPLs that binary trees of `nodes` nodes and height `height` (from
// bounds_of_trees' least height to `nodes`) can have: the least is a path
// of `height` nodes with the others as shallow as they go, the greatest
// fills the levels from the deepest up, each level the most the ones below
// leave room for.  Both rise with the height; the least is convex in it
// and the greatest concave, so R trees whose heights add up to H have
// IPLs that add up to at least (and at most) what R heights as even as H
// allows have.  Cost: O(log^2 nodes).
struct ipl_bounds {
  unsigned __int128 least, most;
};
ipl_bounds ipl_bounds_of_height(uint64_t nodes, uint64_t height);

// `bytes` as a message may quote them, every byte printable ASCII: the
// control bytes and those from 0x7f up as "\x" and two lower-case hex
// digits (ESC as \x1b), the backslash doubled, every other byte as itself.
std::string escaped_bytes(const std::string &bytes);

/* The memory at hand for a reader of many records, read once (the first
 * time it is asked), since every question to memory-budget.h reads /proc
 * and the control group's files afresh.  Each later question weighs the
 * block asked for beside what the caller holds now, `held` (bytes, which
 * the caller keeps up to date), against that first reading, with the
 * slack of memory_budget_with_slack. */
struct tally_memory {
  unsigned long long held = 0;
  bool allows(unsigned long long bytes);  // true when bytes beyond `held` fit

 private:
  bool known_ = false;
  unsigned long long at_hand_ = 0;
};

enum tally_read_result { TALLY_READ, TALLY_NO_MORE, TALLY_BAD };

/* Reads the next record from `in` into *t (output).  TALLY_NO_MORE at the
 * end of the stream before a record begins; TALLY_BAD for a record that
 * is malformed, cut short, or that no run can write, with *why (output)
 * saying so (tallies-texts.h), any input it quotes escaped, and *line
 * (input and output: lines read so far) at the offending line.  What no
 * run writes: a field out of its range; sums outside what R trees of N
 * nodes can have (tree_bounds), or an IPL sum that no R trees of that
 * height sum have (ipl_bounds_of_height); square sums outside the interval that R
 * values of that sum in that range can have, or of the other parity than
 * the sum (a value and its square are both odd or both even); table
 * values outside tree_bounds, tables that pair a height with an IPL no tree
 * of it has (the heights and the IPLs, both ascending, taken tree by tree:
 * when any pairing fits, that one does), counts that do not add up to R, rows whose
 * values, weighted, do not add up to the sums and the square sums.  A
 * table the memory at hand cannot hold is refused the same way: weighed by
 * *memory (input and output; its `held` beside the record's tables) when
 * it is not null, else by memory_budget_allows at each growth. */
tally_read_result read_tallies(FILE *in, run_tallies *t, long *line, std::string *why,
                               tally_memory *memory = nullptr);

#endif
