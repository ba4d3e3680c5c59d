/* The plan of a run split into parts (-P of morvex and morvex-uniform), the
 * lines morvex-parallel reads: each format is spelled once, here, for the
 * writer and its tests.  ASCII only; the formats take the arguments named
 * beside them. */
#ifndef MORVEX_RUN_PLAN_TEXTS_H
#define MORVEX_RUN_PLAN_TEXTS_H

namespace run_plan_text {

// The head: parts, how they share the trees ("seeds" or "first-trees"), kind, nodes,
// mode, output, trees, seed, where the seed came from, first tree, threads, the memory
// one part takes, the memory at hand (a number or "unknown").
inline constexpr char kHead[] =
    "morvex-plan 1 parts %d split %s kind %c nodes %lld mode %s output %s trees %d "
    "seed %d seed-from %s "
    "first-tree %llu threads %d part-memory %llu memory-at-hand %s\n";

// A part of morvex's split, which gives each part a seed of its own: the
// part, the parts, its trees and its seed in its name, then its trees and
// its seed again.
inline constexpr char kSeedPart[] = "part %d of %d (-r%d -s%d)\t%d\t%d\n";

// A part of morvex-uniform's split, whose parts take consecutive trees of
// the one seed: the part, the parts, its trees, the seed and its first tree
// in its name, then its trees, the seed and its first tree again.
inline constexpr char kFirstTreePart[] =
    "part %d of %d (-r%d -s%d -o%llu)\t%d\t%d\t%llu\n";

}  // namespace run_plan_text

#endif
