/* morvex-merge's own texts: the program writes them and its tests expect
 * them, so each is spelled once, here.  What it prints on standard output
 * is morvex's (morvex-texts.h), and the reasons it gives for a record or
 * an input it refuses are the tallies reader's (tallies-texts.h). */
#ifndef MORVEX_MERGE_TEXTS_H
#define MORVEX_MERGE_TEXTS_H

namespace morvex_merge_text {

inline constexpr char kUsage[] =
    "Usage: morvex-merge [-T | -t] [-r R -s S [-o F]] [FILE...]\n"
    "       morvex-merge [-T | -t] -P PLAN\n"
    "Merges the tallies of 'morvex -T' runs (standard input when no FILE, or -)\n"
    "into what one morvex run over all their trees prints.\n"
    "  -T  the tallies of that one run instead, when the records are its parts:\n"
    "      of one seed, with no trees missing between them\n"
    "  -t  the merged sums, means, standard errors and tables as TSV\n"
    "  -r R -s S  refuse records that are not exactly the run of R trees and\n"
    "      seed S: morvex's parts seeded S, S+1, ..., morvex-uniform's of seed S\n"
    "  -o F  that morvex-uniform run's first tree (0 when not given)\n"
    "  -P PLAN  merge the part files that a plan of 'morvex -P' (or of\n"
    "      morvex-uniform) names, in the current directory, checked to be its run;\n"
    "      -T of a plan of seeds writes the parts' records one after the other\n";
// -r, -s or -o with a value that is not a whole number in range: the letter,
// the least and the greatest value, the value as given, escaped.
inline constexpr char kOptionValue[] =
    "morvex-merge: -%c wants a whole number from %s to %s, not '%s'\n";
inline constexpr char kRunOptionsTogether[] =
    "morvex-merge: -r and -s tell the run asked for together, and -o needs them\n";
// -t: the header line of the TSV, then rows of these columns.
inline constexpr char kTsvHeader[] =
    "kind\tnodes\ttrees\tmeasure\tsum\tsquare-sum\tmean\tse\tvalue\tcount\n";
// Every refusal: the reason, with its place.
inline constexpr char kRefused[] = "morvex-merge: %s\n";
// -T where the records are not one run's: the reason (tally-merge.h).
inline constexpr char kNotOneRun[] = "morvex-merge: -T: %s\n";
inline constexpr char kSquaresUnknown[] =
    "morvex-merge: -T: a record of version 1 without tables has no square sums, "
    "which the record of the run holds\n";
// -P: a plan of no parts; the plan's name, escaped.
inline constexpr char kNoParts[] =
    "%s: a plan of no parts (a run of no trees, a drawing or the settings): "
    "nothing to merge";
// -T of a plan of seeds, once the parts' records are being written: the part
// file's name, escaped, and for one that cannot be read, why not.
inline constexpr char kPartChanged[] =
    "morvex-merge: -T: %s changed since it was merged: the records on standard "
    "output are incomplete\n";
inline constexpr char kPartNotReadAgain[] =
    "morvex-merge: -T: cannot read %s again: %s: the records on standard output "
    "are incomplete\n";
inline constexpr char kWriteError[] = "morvex-merge: cannot write standard output\n";

}  // namespace morvex_merge_text

#endif
