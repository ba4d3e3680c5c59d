/* The command line of morvex: its settings and the reader that fills them.
 *
 * The reader is option-reader.h's with morvex's letters: the kind from the
 * first argument and one option per further argument, the value glued to
 * the letter (-N500, -l1.5cm), and a letter outside the table ignored when
 * nothing follows it.  It prints nothing: the caller turns its result into
 * the usage text. */
#ifndef MORVEX_OPTIONS_H
#define MORVEX_OPTIONS_H

// The defaults of a run without options.
inline constexpr int kDefaultNodes = 100;
inline constexpr int kDefaultTrees = 1000;

struct morvex_settings {
  char kind = '\0';              // 'b' random shapes, 'p' random binary search trees
  int nodes = kDefaultNodes;     // N, nodes per tree
  int trees = kDefaultTrees;     // R, trees drawn in the averages and table modes
  int seed = 0;                  // seed of the random source
  bool draw = false;             // -d: drawing mode
  bool table = false;            // -h: table mode
  bool label_is_format = false;  // -c: kind p labels nodes by formatting their keys
  bool tally_output = false;     // -T: the run's exact tallies, not its results
  bool query = false;            // -q: the settings as read, then stop
  bool seed_given = false;       // a -s value was read (else the clock's)
  int plan_parts = 0;            // -P: the plan of the run in this many parts; 0: none
  // Each text holds at most sizeof - 1 characters; the default literal fills
  // the whole array, the spaces behind its terminator only reserving room.
  char node_label[20] = "\\Tc*{2pt}\0         ";
  char level_sep[14] = "5mm\0         ";
  char tree_sep[14] = "5mm\0         ";
};

enum options_result {
  OPTIONS_OK,
  // The "{bp}" usage text: no or wrong kind, a letter outside the table with
  // a value, or a value that does not fit its setting.
  OPTIONS_BAD_ARGUMENT,
  OPTIONS_NOT_OPTION,  // the "{b]}" usage text: an argument not beginning with "-"
};

// The defaults, with `seed` as the seed (the caller reads the clock).
morvex_settings default_settings(int seed);

// Reads argv[1..argc-1] into *settings (input and output).  Stops at the
// first bad argument; a value that does not fit its setting (a number
// outside the int range, a text longer than its array, a -P outside
// 1 .. 999999) is such an argument.
options_result read_options(int argc, const char *const *argv, morvex_settings *settings);

#endif
