/* The command line of morvex-uniform, in morvex's grammar with its own
 * letters (option-reader.h): the kind from the first character of the
 * first argument, then one option per argument with its value glued to
 * the letter (-N1000000).  Unlike morvex, a letter outside its table and
 * a lone "-" are refused.  Prints nothing: the caller turns the result
 * into its message. */
#ifndef UNIFORM_OPTIONS_H
#define UNIFORM_OPTIONS_H

#include <stdint.h>

struct uniform_settings {
  char kind;            // 'b' uniform shapes, 'p' search trees of uniform permutations
  uint64_t nodes;       // N, 1 .. 2^48
  int trees;            // R; 0 or less: no tree
  int seed;             // the run's seed
  uint64_t first_tree;  // the run's trees are first_tree .. first_tree + R - 1
  int threads;          // 1 .. kMaxThreads
  bool table;           // -h
  bool tally_output;    // -T: the exact tallies of the run instead of its results
  bool query;           // -q
  bool seed_given;      // a -s value was read (else the seed is the clock's)
  int plan_parts;       // -P: the plan of the run in this many parts, then stop; 0: none
};

inline constexpr int kMaxThreads = 1024;
inline constexpr uint64_t kMaxFirstTree = 100000000000000000ULL;  // 10^17

enum uniform_options_result {
  UNIFORM_OPTIONS_OK,
  UNIFORM_OPTIONS_USAGE,          // no or wrong kind, an unknown letter, a bad number,
                                  // a -P outside 1 .. 999999
  UNIFORM_OPTIONS_NODES_RANGE,    // -N outside 1 .. 2^48
  UNIFORM_OPTIONS_THREADS_RANGE,  // -j outside 1 .. kMaxThreads
  UNIFORM_OPTIONS_FIRST_RANGE,    // -o outside 0 .. kMaxFirstTree
};

// N = 100, R = 1000, first tree 0, no plan, `seed`, `threads` (the caller
// reads the clock and counts the processors).
uniform_settings default_uniform_settings(int seed, int threads);

// Reads argv[1..argc-1] into *s (input and output), stopping at the first
// bad argument.  Numbers read as scanf's "%d" reads them (blanks, a sign,
// digits up to the first other character); a value with no digits, and a
// letter alone (-N), leave the setting as it was.
uniform_options_result read_uniform_options(int argc, const char *const *argv,
                                            uniform_settings *s);

#endif
