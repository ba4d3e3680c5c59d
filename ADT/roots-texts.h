/* The fixed texts of tessam and korvane, which share their driver: the
 * programs write them and their tests expect them, so each is spelled once,
 * here.  Each message opens with the program's name, its first argument. */
#ifndef ROOTS_TEXTS_H
#define ROOTS_TEXTS_H

namespace roots_text {

// The table's first line: N, an int.
inline constexpr char kHeading[] = "%dth complex roots of unity\n";

inline constexpr char kUsage[] = "usage: %s N\n";
// The bounds of N: two ints.
inline constexpr char kOrderOutOfRange[] = "%s: N must lie between %d and %d\n";
// N, an int, and the records it needs, N^2 as a long long.
inline constexpr char kOutOfMemory[] =
    "%s: out of memory: N = %d needs %lld complex numbers\n";
inline constexpr char kWriteError[] = "%s: cannot write the output\n";

}  // namespace roots_text

#endif
