/* filmaro's fixed texts: the program writes them and its tests expect them,
 * so each is spelled once, here. */
#ifndef FILMARO_TEXTS_H
#define FILMARO_TEXTS_H

namespace filmaro_text {

inline constexpr char kNoInputMemory[] = "filmaro: not enough memory to hold the input\n";
inline constexpr char kNoIndexMemory[] =
    "filmaro: not enough memory to index the input\n";
// The reason, strerror's text of the failed read.
inline constexpr char kReadError[] = "filmaro: cannot read standard input: %s\n";
inline constexpr char kInputTooLong[] = "filmaro: the input is too long to index\n";
inline constexpr char kWriteError[] = "filmaro: cannot write standard output\n";

}  // namespace filmaro_text

#endif
