/* morvex-theory's fixed texts: the program writes them and its tests expect
 * them, so each is spelled once, here.  The formats take the arguments
 * named beside them. */
#ifndef MORVEX_THEORY_TEXTS_H
#define MORVEX_THEORY_TEXTS_H

namespace theory_text {

inline constexpr char kUsage[] =
    "Usage: morvex-theory {b|p} [-N nodes] [-m model] [-h [-r trees | -T]]\n"
    "       morvex-theory [b|p] [-m model] [-T] -c [TALLIES...]\n"
    "Prints what theory says of the height and IPL of one random tree of N nodes\n"
    "(default 100) under the models of morvex's kind b (b-model, uniform-shapes) or\n"
    "p (uniform-permutations), or under the one model named by -m: a tab-separated\n"
    "table of mean and sd, exact or asymptotic.  -h prints the exact distributions\n"
    "instead, as morvex -h prints its tables, counts for R trees (default 1000);\n"
    "with -T their probabilities, in a tab-separated table for programs.\n"
    "-c merges the tallies of 'morvex -T' (standard input when none, or -) and\n"
    "prints their mean height and IPL, the standard errors, the models' values at\n"
    "their N (of their kind, or of the kind given) and the z-scores against them;\n"
    "with -T as one tab-separated row for scripts, under a header line.\n";

// The table's header, then a line of model, measure, mean, sd and method
// (two texts and two doubles, then a text).
inline constexpr char kHeader[] = "model\tmeasure\tmean\tsd\tmethod\n";
inline constexpr char kValueLine[] = "%s\t%s\t%.12g\t%.12g\t%s\n";

// The option, then the text given.
inline constexpr char kBadCount[] =
    "morvex-theory: %s wants a whole number from 1 to 2147483647, not '%s'\n";
// The option.
inline constexpr char kNoValue[] = "morvex-theory: %s needs a value\n";
// The text given.
inline constexpr char kBadModel[] =
    "morvex-theory: '%s' is not a model (b-model, uniform-shapes, "
    "uniform-permutations)\n";
inline constexpr char kTreesWithoutTables[] =
    "morvex-theory: -r sets the trees of the tables of -h; give -h too\n";
// The model, then the largest N of its exact height distribution.
inline constexpr char kNotExact[] =
    "morvex-theory: the exact height distribution of %s is computed up to N = %lld\n";
// The model, the measure, N.
inline constexpr char kNoMemory[] =
    "morvex-theory: not enough memory for the %s %s at N = %lld\n";
inline constexpr char kWriteError[] = "morvex-theory: cannot write standard output\n";

// -h -T: the header, then a line of model, N, measure, value and
// probability (a text, a long long, a text, a size_t, a double).
inline constexpr char kProbabilityHeader[] =
    "model\tnodes\tmeasure\tvalue\tprobability\n";
inline constexpr char kProbabilityLine[] = "%s\t%lld\t%s\t%zu\t%.17g\n";
inline constexpr char kMachineFormAlone[] =
    "morvex-theory: -T goes with -h (its probabilities, without -r) or with -c (its "
    "row)\n";

// -c: the verdict's header, then a line of model, measure, the tallies'
// kind, N, R, the measured mean and its standard error, the model's mean
// and sd, the method and the z-score (three texts, two long longs, two
// long doubles, two doubles, a text, a long double).
inline constexpr char kVerdictHeader[] =
    "model\tmeasure\tkind\tnodes\ttrees\tmean\tse\ttheory-mean\ttheory-sd\tmethod\tz\n";
inline constexpr char kVerdictLine[] =
    "%s\t%s\t%s\t%lld\t%lld\t%.12Lg\t%.12Lg\t%.12g\t%.12g\t%s\t%.6Lg\n";
// -T -c: the row's header, the measured columns and then, for each model
// shown and each measure, three columns named by the model and the
// measure (each format takes the model and the measure three times); the
// row, N, R, the measured means and their standard errors (two long longs,
// four long doubles), then for each model and measure the model's mean,
// the z-score and the method (a double, a long double, a text); each ends
// with kRowEnd.
inline constexpr char kRowHeaderStart[] = "N\ttrees\theight\theight-se\tipl\tipl-se";
inline constexpr char kRowHeaderModel[] = "\t%s-%s\t%s-%s-z\t%s-%s-method";
inline constexpr char kRowStart[] = "%lld\t%lld\t%.12Lg\t%.12Lg\t%.12Lg\t%.12Lg";
inline constexpr char kRowModel[] = "\t%.12g\t%.6Lg\t%s";
inline constexpr char kRowEnd[] = "\n";
inline constexpr char kCompareAlone[] =
    "morvex-theory: -c takes N and R from the tallies; -N, -r and -h do not go with it\n";
// The merge's reason, "name:line: ...".
inline constexpr char kTalliesFault[] = "morvex-theory: %s\n";
// The trees of the merged tallies.
inline constexpr char kTooFewTrees[] =
    "morvex-theory: the tallies hold %lld trees; a standard error needs at least 2\n";
inline constexpr char kNoSquareSums[] =
    "morvex-theory: the tallies lack their square sums (records of version 1 without "
    "tables); run morvex -T again\n";
inline constexpr char kInconsistentSums[] =
    "morvex-theory: the tallies' square sums are below what their sums allow\n";
// The tallies' N, then the largest N of the theory.
inline constexpr char kBeyondTheory[] =
    "morvex-theory: the tallies are of N = %llu; the theory goes up to N = %lld\n";

}  // namespace theory_text

#endif
