/* uniform-run: R trees of uniform-tree measured on several threads, with
 * a result that depends only on the seed, the trees and their size.
 *
 * Threads take whole trees, one at a time in order.  A thread that finds
 * nothing left to take is hungry, and a thread walking a tree then hands
 * it the largest pending subtree of its walk, when that has at least
 * kShareNodes nodes: so trees below that size are always walked whole,
 * and a single large tree is spread over every thread.  A tree's height
 * (a maximum) and IPL (a sum) and the run's sums and tables (sums of
 * counts) do not depend on who walked which part in what order.
 *
 * Memory: each thread walks with a fixed stack (uniform-tree.h); the
 * tables hold one entry per distinct value, checked against the memory at
 * hand as they grow.  Prints nothing. */
#ifndef UNIFORM_RUN_H
#define UNIFORM_RUN_H

#include <stdint.h>

#include <atomic>
#include <functional>
#include <map>

namespace uniform_run {

// Subtrees handed to a hungry thread have at least this many nodes (about
// a tenth of a millisecond of work for kind 'p', a quarter for 'b'), so
// handing one away costs little beside it.
inline constexpr uint64_t kShareNodes = uint64_t{1} << 14;

struct request {
  char kind;            // 'b' or 'p'
  uint64_t nodes;       // 1 to uniform_tree::kMaxNodes
  uint64_t seed;        // the run's seed as a 32-bit pattern
  uint64_t first_tree;  // the trees are first_tree .. first_tree + trees - 1
  int64_t trees;        // at least 0
  int threads;          // at least 1
  bool tables;          // count every height and IPL
  // Read while the run goes on: true ends it early (RUN_STOPPED).
  const std::atomic<bool> *stop;  // may be null
  // Written while the run goes on: trees measured so far (may be null).
  std::atomic<int64_t> *trees_done;
  // Called by the calling thread about ten times a second while the
  // threads work (may be empty), for a progress line.
  std::function<void()> poll;
};

struct totals {
  unsigned __int128 height_sum = 0, ipl_sum = 0;
  // The sums of the squares, exact unless squares_overflow: an IPL can
  // reach 2^95, whose square does not fit.  A square sum that passes
  // 2^128 - 1 comes with a sum past 2^63 - 1 (each value is at most the
  // sum), which no tallies record holds either.
  unsigned __int128 height_square_sum = 0, ipl_square_sum = 0;
  bool squares_overflow = false;
  std::map<uint64_t, uint64_t> heights;        // height -> trees (tables only)
  std::map<unsigned __int128, uint64_t> ipls;  // IPL -> trees (tables only)
};

enum status {
  RUN_DONE,
  RUN_STOPPED,    // *stop became true
  RUN_NO_MEMORY,  // the tables would not fit the memory at hand, or the heap refused
};

// Measures the trees of `r` into *out (output, empty on entry) on
// r.threads threads while the calling thread waits; threads that cannot be
// started are done without (none: the calling thread walks alone), which
// changes nothing in the result.
status run_trees(const request &r, totals *out);

}  // namespace uniform_run

#endif
