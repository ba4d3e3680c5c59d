/* The command line of morvex: its settings and the reader that fills them.
 *
 * The reader takes the kind from the first argument and one option per
 * further argument, the value glued to the letter (-N500, -l1.5cm).  It
 * prints nothing: the caller turns its result into the usage text. */
#ifndef MORVEX_OPTIONS_H
#define MORVEX_OPTIONS_H

struct morvex_settings {
  char kind;             // 'b' random shapes, 'p' random binary search trees
  int nodes;             // N, nodes per tree
  int trees;             // R, trees drawn in the averages and table modes
  int seed;              // seed of the random source
  bool draw;             // -d: drawing mode
  bool table;            // -h: table mode
  bool label_is_format;  // -c: kind p labels nodes by formatting their keys
  bool tally_output;     // -T: the exact tallies of the run instead of its results
  bool query;            // -q: the settings as read, then stop before any tree
  bool seed_given;       // a -s value was read (else the seed is the clock's)
  // Each text holds at most sizeof - 1 characters; the default literal fills
  // the whole array, the spaces behind its terminator only reserving room.
  char node_label[20];
  char level_sep[14];
  char tree_sep[14];
};

enum options_result {
  OPTIONS_OK,
  OPTIONS_BAD_KIND,    // no or wrong kind, unknown letter with a value, bad value
  OPTIONS_NOT_OPTION,  // an option argument that does not begin with "-"
};

// The defaults, with `seed` as the seed (the caller reads the clock).
morvex_settings default_settings(int seed);

// Reads argv[1..argc-1] into *settings (input and output).  Stops at the
// first bad argument; a value that does not fit its setting (a number
// outside the int range, a text longer than its array) is such an argument.
options_result read_options(int argc, const char *const *argv, morvex_settings *settings);

#endif
