/* The plan of a run split into parts: what morvex and morvex-uniform print
 * with -P instead of running, for morvex-parallel to run the parts and for
 * morvex-merge to merge their tallies (-P).  One head line of the run as
 * read, then a line a part, written as each is made, so a plan of many
 * parts takes no memory for them.  The split depends only on the
 * arguments; the formats are run-plan-texts.h's. */
#ifndef MORVEX_RUN_PLAN_H
#define MORVEX_RUN_PLAN_H

#include <stdint.h>
#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

namespace run_plan {

// The most parts -P takes (the least is 1).
inline constexpr int kMaxParts = 999999;

// What the run would print; only averages and tables split into parts.
enum class mode { averages, table, drawing, settings };

// How the trees are shared out.
enum class split {
  seeds,        // morvex: part i draws its trees from seed S + i
  first_trees,  // morvex-uniform: part i takes the next trees of the one seed
};

struct head {
  int parts;        // P, as part_count gives it (0: no part lines)
  char kind;        // 'b' or 'p'
  long long nodes;  // N, as read (morvex's may be 0 or less: its module refuses it)
  run_plan::mode mode;
  bool tally_output;  // -T
  int trees;          // R, as read
  int seed;           // S, as read or from the clock
  bool seed_given;    // S came from -s
  uint64_t first_tree;
  int threads;
  unsigned long long part_memory;     // what one part takes from the memory at hand
  unsigned long long memory_at_hand;  // ULLONG_MAX: unknown
};

// The parts a run of `trees` in `m` is split into when `requested` are
// asked for: as many as asked, one a tree at most, and 0 for a run that
// draws no tree or does not split (a drawing, the settings line).
int part_count(int requested, int trees, mode m);

// The trees of part i of `parts` (0 <= i < parts): R / P, one more for
// each of the first R % P parts.
int part_trees(int trees, int parts, int i);

/* Writes the head and its parts to `out`, stopping at the first failed
 * write; the caller checks the stream.  Byte counts are printed capped at
 * 2^63 - 1, which a reader's signed 64-bit arithmetic holds. */
void write_plan(FILE *out, const head &h, split how);

// The longest line read_plan takes, without its line feed: far beyond any
// line write_plan writes.
inline constexpr size_t kLongestPlanLine = 4096;

/* Reads a plan from `in` as write_plan writes it: the head with every key
 * in its order and each value in its range (the numbers as printf writes
 * them, with no sign but a minus, no leading zero), ending in a line feed,
 * then exactly `parts` part lines, each a name (at least one byte, no NUL)
 * before a tab and the part's figures of its split as write_plan gives
 * them, whole numbers in range, then a line feed; nothing after them.  The
 * part lines' figures are read but not kept: the names are the parts.
 * Into *h, *how and *names (outputs; the names in the plan's order).
 * False for anything else, with *why (output) the reason
 * (run-plan-texts.h), placed at `name` (escaped by the caller) and the
 * line.  `names_fit`, when given, is asked before the names grow, with the
 * bytes they would then take; false refuses the plan.  Reads no line past
 * kLongestPlanLine: the memory beside the names stays a line's. */
bool read_plan(FILE *in, const std::string &name, head *h, split *how,
               std::vector<std::string> *names, std::string *why,
               const std::function<bool(unsigned long long)> &names_fit = nullptr);

}  // namespace run_plan

#endif
