// see morvex_expected.h.  Only this file holds the in-process runs of the
// modules, seeded through srand, and the not-a-number averages of a run of
// no trees.
#include "morvex_expected.h"

#include <stdio.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include "bin-tree.h"
#include "morvex-texts.h"
#include "vestrel.h"

std::string averages(double height, double ipl, double epl) {
  char line[3][256];
  snprintf(line[0], sizeof line[0], morvex_text::kMeanHeight, height);
  snprintf(line[1], sizeof line[1], morvex_text::kMeanIpl, ipl);
  snprintf(line[2], sizeof line[2], morvex_text::kMeanEpl, epl);
  return std::string(line[0]) + line[1] + line[2];
}

// Adding 2.0 * nodes to a not-a-number leaves it one, so the third average reads as such whatever
// the node count.
std::string nan_averages(int nodes) {
  volatile double zero = 0.0;
  const double quotient = zero / zero;
  return averages(quotient, quotient, quotient + 2.0 * nodes);
}

std::vector<tree_measures> module_trees(char kind, int nodes, int trees, int seed) {
  std::vector<tree_measures> measured;
  // Seeding comes before either module is set up, so draws start from the seed's first value; a
  // negative seed wraps, -9 becoming 4294967287 with 32-bit unsigned.
  srand((unsigned)seed);
  if (kind == 'b') {
    // EXPECT rather than ASSERT, whose bare return cannot compile in a function returning a
    // vector.
    EXPECT_EQ(init_bin_tree_gen(nodes), 1);
    for (int i = 0; i < trees; i++) {
      tree_measures m;
      random_tree_params(nodes, &m.height, &m.ipl);
      measured.push_back(m);
    }
    deinit_bin_tree_gen();
  } else {
    bst_record *t = init_bst(nodes);
    EXPECT_NE(t, nullptr);
    // EXPECT_NE does not stop the function, so a null record must skip the loop, giving an empty
    // vector.
    for (int i = 0; t != nullptr && i < trees; i++) {
      gen_random_bst(t);
      measured.push_back({get_bst_height(t), get_bst_ipl(t)});
    }
    if (t != nullptr) destroy_bst(t);
  }
  return measured;
}
