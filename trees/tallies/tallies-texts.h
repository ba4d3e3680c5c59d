/* The texts of the tallies reader and of the merge of records, which a
 * program reports after its own name (morvex-merge: ...): each is spelled
 * once, here, for the module and its tests.  The formats take the
 * arguments named beside them; "quoted" is input as the reader quotes it,
 * 'escaped' (escaped_bytes in tallies.h). */
#ifndef MORVEX_TALLIES_TEXTS_H
#define MORVEX_TALLIES_TEXTS_H

namespace tallies_text {

// ---- A record that is not the format ----

inline constexpr char kCutNoLineFeed[] = "the record is cut short (no line feed)";
inline constexpr char kLineTooLong[] = "line too long";
inline constexpr char kNulByte[] = "a NUL byte in the line";
// The name of the field that is missing.
inline constexpr char kCutBefore[] = "the record is cut short before '%s'";
// "height" or "IPL".
inline constexpr char kCutInTable[] = "the record is cut short in its %s table";
inline constexpr char kCutNoEnd[] = "the record is cut short: no 'end'";
// The line, quoted.
inline constexpr char kNotRecord[] =
    "expected 'morvex-tallies 1' or 'morvex-tallies 2' (the output of morvex -T), not "
    "%s";
inline constexpr char kNotKind[] =
    "expected 'kind b', 'kind p', 'kind uniform-b' or 'kind uniform-p', not %s";
// The field's name, then the line, quoted.
inline constexpr char kNotField[] = "expected '%s <number>', not %s";
// The field's name, its least and greatest value, the number, quoted.
inline constexpr char kFieldRange[] = "'%s' wants a whole number from %s to %s, not %s";
// "height" or "IPL", the line that closes the table, the line, quoted.
inline constexpr char kNotTableLine[] = "expected '<%s> <count>' or '%s', not %s";
// "height" or "IPL", the line, quoted.
inline constexpr char kNotTableRow[] = "expected '<%s> <count>', not %s";
inline constexpr char kNotTablesOrEnd[] = "expected 'heights' or 'end', not %s";

// ---- A record that no run writes ----

// "height" or "IPL", the trees ("3 trees"), the nodes ("5 nodes"), then
// the least and the greatest sum and the sum read.
inline constexpr char kSumRange[] = "the %s sum of %s of %s is from %s to %s, not %s";
// The same where the greatest sum passes 2^63 - 1: the least and the sum.
inline constexpr char kSumAtLeast[] = "the %s sum of %s of %s is at least %s, not %s";
// The same where even the least sum passes 2^63 - 1.
inline constexpr char kSumPastRange[] =
    "the %s sum of %s of %s passes 2^63 - 1: no run records it";
// "height" or "IPL", the trees, the nodes, the sum, then the least and the
// greatest square sum and the square sum read.
inline constexpr char kSquareSumRange[] =
    "the %s square sum of %s of %s with the sum %s is from %s to %s, not %s";
// "height" or "IPL", the trees, the nodes, the sum, the square sum read.
inline constexpr char kSquareSumParity[] =
    "the %s square sum of %s of %s with the sum %s is even when the sum is, odd when it "
    "is odd, not %s";
// The trees, the nodes, the height sum, then the least and the greatest
// IPL sum and the IPL sum read.
inline constexpr char kIplSumOfHeights[] =
    "the IPL sum of %s of %s with the height sum %s is from %s to %s, not %s";
// The height and the IPL a table row pairs.
inline constexpr char kNoTreeOfBoth[] =
    "the tables pair the height %s with the IPL %s: no tree of these nodes has both";
inline constexpr char kSumsOfNoTrees[] = "non-zero sums in a record of no trees";
// "height" or "IPL", the value.
inline constexpr char kNoSuchValue[] = "no tree of these nodes has the %s %s";
inline constexpr char kValuesAscend[] = "%s values must ascend";
// The greatest count, an int.
inline constexpr char kCountRange[] = "a count must be from 1 to %d";
inline constexpr char kCountsNotTrees[] = "the %s counts do not add up to the trees";
inline constexpr char kTableNotSum[] = "the %s table does not add up to its sum";
inline constexpr char kTableNotSquareSum[] =
    "the %s table does not add up to its square sum";
inline constexpr char kTableTooLarge[] = "the table does not fit the memory at hand";

// ---- The merge of records ----

// Where: the input's name, escaped, and a line number; then the reason.
inline constexpr char kAt[] = "%s:%ld: %s";
// The input's name, escaped.
inline constexpr char kEmptyInput[] =
    "%s: empty, no tallies in it (the output of morvex -T)";
// The input's name, escaped, and the system's reason (strerror): it
// cannot be opened, or reading it fails (a directory, an I/O error).
inline constexpr char kCannotRead[] = "cannot read '%s': %s";
// A record's place, its description, the first record's place and its
// description (kDescription).
inline constexpr char kMismatch[] = "%s: tallies of %s do not match those of %s (%s)";
// The kind's word, N, and kWithTables or kWithoutTables.
inline constexpr char kDescription[] = "kind %s, N = %llu, %s";
inline constexpr char kWithTables[] = "with tables";
inline constexpr char kWithoutTables[] = "without tables";
// A record's place and what passes: "number of trees", "count", "sum of
// heights" or "sum of IPLs".
inline constexpr char kMergedPasses[] = "%s: the merged %s passes 2^63 - 1";
// The later record's place, the earlier one's, then the kind's word, N and
// the seed the two share.
inline constexpr char kSharedTrees[] =
    "%s: trees of %s again (kind %s, N = %llu, seed %d): they would count twice";
// The record's place, then the kind's word, N and the seed.
inline constexpr char kSameRecordTwice[] =
    "%s: the same record read twice (kind %s, N = %llu, seed %d): they would count "
    "twice";
// Why the records are not the parts of one run.  A record's place and its
// seed, another's place and its seed.
inline constexpr char kOtherSeed[] =
    "%s: trees of seed %d, beside %s of seed %d: not the parts of one run";
// The first and the last tree missing, the places of the records before and
// after them.
inline constexpr char kTreesMissing[] =
    "trees %llu to %llu are missing between %s and %s: not the parts of one run";
// The number of records, none of which holds trees.
inline constexpr char kRecordsOfNoTrees[] =
    "%lld records of no trees: not the record of one run";
// The records' trees.
inline constexpr char kTreesOfNoRun[] =
    "%lld trees: no one run holds more than 2147483647";
// ---- The check that the records are the run asked for ----

// A record's place and the run's R.
inline constexpr char kRunRecordOfNoTrees[] =
    "%s: a record of no trees, not a part of the run of %d trees";
// A record's place, its seed, the run's seed.
inline constexpr char kRunOtherSeed[] = "%s: trees of seed %d, not of the run's seed %d";
// The first record's place, its kind's word, the run's first tree.
inline constexpr char kRunNotFromZero[] =
    "%s: kind %s counts its trees from 0, not from the run's first tree %llu";
// The seed of the part, the place of the record after it in seed order.
inline constexpr char kRunPartMissing[] = "the part of seed %d is missing before %s";
// A record's place, the run's R, the run's seed and the record's, and the
// trees of the parts up to the record.
inline constexpr char kRunPartBeyond[] =
    "%s: trees beyond the run's %d: the parts of seeds %d to %d hold %lld";
// The last record's place, the run's seed and the last record's, the trees
// of the parts, the run's R.
inline constexpr char kRunPartsShort[] =
    "%s: the parts of seeds %d to %d hold %lld of the run's %d trees: the rest are "
    "missing";
// A record's place, its first and last tree, the run's first and last.
inline constexpr char kRunTreesOutside[] =
    "%s: trees %llu to %llu, outside the run's trees %llu to %llu";
// The first and the last tree missing, then the place of the record after
// them, of the one before them, or of both.
inline constexpr char kRunTreesMissingBefore[] =
    "trees %llu to %llu of the run are missing before %s";
inline constexpr char kRunTreesMissingAfter[] =
    "trees %llu to %llu of the run are missing after %s";
inline constexpr char kRunTreesMissingBetween[] =
    "trees %llu to %llu of the run are missing between %s and %s";
// A run of R <= 0 writes one record of R trees.  The place of the second
// record, then the run's R.
inline constexpr char kRunOneRecord[] =
    "%s: a second record, where the run of %d trees writes one";
// The record's place, its R, the run's R.
inline constexpr char kRunOtherTrees[] = "%s: a record of %d trees, not the run's %d";
// The record's place, its first tree, the run's.
inline constexpr char kRunOtherFirstTree[] =
    "%s: a record from tree %llu, not from the run's first tree %llu";

// A record's place.
inline constexpr char kRecordsTooMany[] = "%s: the records do not fit the memory at hand";
inline constexpr char kMergedTablesTooLarge[] =
    "%s: the merged tables do not fit the memory at hand";
// The name of standard input in messages.
inline constexpr char kStandardInput[] = "standard input";

}  // namespace tallies_text

#endif
