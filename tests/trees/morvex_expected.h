/* What morvex must print, worked out independently of the program: its
 * average lines, and the trees its modules draw for a given seed in this
 * process, which a run with the same options must report. */
#ifndef TESTS_MORVEX_EXPECTED_H
#define TESTS_MORVEX_EXPECTED_H

#include <string>
#include <vector>

// The three average lines, as "%f" writes them.
std::string averages(double height, double ipl, double epl);

// The average lines of a run of no trees: 0.0 / 0 computed at run time, as the
// program computes it (a folded constant may carry another sign).
std::string nan_averages(int nodes);

struct tree_measures {
  int height, ipl;
};

// The measures of `trees` trees of `nodes` nodes drawn by the module of
// `kind` ('b' or 'p') after srand(seed), in the order morvex draws them.
std::vector<tree_measures> module_trees(char kind, int nodes, int trees, int seed);

#endif
