/* lumetra's fixed texts: the program writes them and its tests expect them,
 * so each is spelled once, here.  The formats take the arguments named
 * beside them. */
#ifndef LUMETRA_TEXTS_H
#define LUMETRA_TEXTS_H

namespace lumetra_text {

inline constexpr char kUsage[] = "usage: lumetra n\n";
// The largest n accepted, a long long.
inline constexpr char kCountOutOfRange[] =
    "lumetra: n must be a whole number from 0 to %lld\n";
// The word's length, an int.
inline constexpr char kNoWordMemory[] =
    "lumetra: out of memory for a word of %d characters\n";
inline constexpr char kNoStackMemory[] = "lumetra: out of memory for the parse stack\n";
inline constexpr char kWriteError[] = "lumetra: cannot write the result\n";

}  // namespace lumetra_text

#endif
