/* The plan of a run split into parts (-P of morvex and morvex-uniform), the
 * lines morvex-parallel and morvex-merge read: each format and each reason
 * the reader gives is spelled once, here, for the writer, the reader and
 * their tests.  ASCII only; the formats take the arguments named beside
 * them. */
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

// The reader's reasons.  Each begins with its place: the plan's name and,
// but for the count of part lines, the line.
inline constexpr char kAt[] = "%s:%ld: %s";
inline constexpr char kEmpty[] = "%s: empty, not a plan";
inline constexpr char kCannotRead[] = "%s: cannot read the plan: %s";
// The part lines there are, then the head's parts.
inline constexpr char kTooFewParts[] = "%s: %ld part lines for %d parts";
inline constexpr char kNotHead[] = "not a plan head";
// The version as read, escaped.
inline constexpr char kVersion[] =
    "a plan of version '%s', which this reader does not know";
// The key the head has at this place, then the words found there, escaped.
inline constexpr char kHeadKey[] = "the plan head wants '%s' here, not '%s'";
// The key, what its value must be, then the value, escaped.
inline constexpr char kHeadValue[] = "the plan head's '%s' wants %s, not '%s'";
inline constexpr char kWholeNumber[] = "a whole number from %s to %s";
// The words a key's value is one of, quoted, then the last one.
inline constexpr char kOneOf[] = "%s or '%s'";
inline constexpr char kAfterHead[] = "words after the plan head's last value";
inline constexpr char kLineTooLong[] = "line too long";
inline constexpr char kNulByte[] = "a NUL byte in the line";
inline constexpr char kCut[] = "the plan is cut short inside its line";
inline constexpr char kNoName[] = "a part line without its name";
// What the part's split puts after its name, then the line's rest, escaped.
inline constexpr char kPartFields[] = "a part line wants %s after its name, not '%s'";
inline constexpr char kSeedFields[] = "its trees and its seed, a tab before each";
inline constexpr char kFirstTreeFields[] =
    "its trees, its seed and its first tree, a tab before each";
// The head's parts.
inline constexpr char kTooManyParts[] = "a line after the %d parts of the plan";
inline constexpr char kNamesTooLarge[] = "the part names do not fit the memory at hand";

}  // namespace run_plan_text

#endif
