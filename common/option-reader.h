/* The command line of morvex and of the programs that run like it: the
 * kind from the first character of the first argument, then one option per
 * argument, "-" and a letter, its value (for a letter that takes one)
 * glued to the letter in the same argument (-N500, -l1.5cm).  Each program
 * gives its own table of letters; the grammar is this one for all:
 *   - an argument after the kind that does not begin with "-" stops the
 *     reading (option_reading::not_option);
 *   - a flag letter sets its flag, whatever follows it in the argument;
 *   - an argument with nothing after its letter ("-N", "-x") or with no
 *     letter ("-") is ignored, unless the table refuses letters outside it
 *     (then "-" and "-x" stop the reading as refused);
 *   - a letter that takes a value hands the text after it to the program,
 *     which stores it, leaves its setting as it was (no number, no word),
 *     or refuses it;
 *   - any other letter with a value after it is refused.
 * Reads each argument once; prints nothing. */
#ifndef TOOLKIT_OPTION_READER_H
#define TOOLKIT_OPTION_READER_H

#include <string.h>

struct option_letters {
  const char *flags;   // letters that take no value
  const char *valued;  // letters whose value is glued to them
  // true: "-" and a letter in neither list are refused even with nothing
  // after them; false: ignored, as morvex ignores them.
  bool refuse_bare_unknown;
};

enum class option_reading {
  read,           // every argument read
  refused,        // no or wrong kind, or a letter outside the table
  not_option,     // an argument after the kind that does not begin with "-"
  value_refused,  // the program refused the value of a letter it takes
};

inline bool option_letter_in(const char *letters, char letter) {
  return letter != '\0' && strchr(letters, letter) != nullptr;
}

/* Reads argv[1..argc-1], stopping at the first bad argument; *kind
 * (output) is 'b' or 'p' once the kind has been read.  `take(letter,
 * value)` is called for each flag (value null) and each letter that takes
 * a value (value the text after the letter, never empty); it returns
 * false to refuse the value. */
template <class Take>
option_reading read_option_letters(int argc, const char *const *argv,
                                   const option_letters &letters, char *kind, Take take) {
  if (argc < 2 || (argv[1][0] != 'b' && argv[1][0] != 'p'))
    return option_reading::refused;
  *kind = argv[1][0];
  for (int i = 2; i < argc; i++) {
    const char *arg = argv[i];
    if (arg[0] != '-') return option_reading::not_option;
    const char letter = arg[1];
    if (option_letter_in(letters.flags, letter)) {
      if (!take(letter, nullptr)) return option_reading::value_refused;
      continue;
    }
    const bool valued = option_letter_in(letters.valued, letter);
    if (!valued && letters.refuse_bare_unknown) return option_reading::refused;
    if (letter == '\0' || arg[2] == '\0') continue;
    if (!valued) return option_reading::refused;
    if (!take(letter, arg + 2)) return option_reading::value_refused;
  }
  return option_reading::read;
}

#endif
