#include "morvex_expected.h"

#include <stdio.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include "bin-tree.h"
#include "vestrel.h"

std::string averages(double height, double ipl, double epl) {
  char text[512];
  snprintf(text, sizeof text,
           "Altura m\xe9"
           "dia: %f\nIPL m\xe9"
           "dio: %f\nEPL m\xe9"
           "dio: %f\n",
           height, ipl, epl);
  return text;
}

std::string nan_averages(int nodes) {
  volatile double zero = 0.0;
  const double quotient = zero / zero;
  return averages(quotient, quotient, quotient + 2.0 * nodes);
}

std::vector<tree_measures> module_trees(char kind, int nodes, int trees, int seed) {
  std::vector<tree_measures> measured;
  srand((unsigned)seed);
  if (kind == 'b') {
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
    for (int i = 0; t != nullptr && i < trees; i++) {
      gen_random_bst(t);
      measured.push_back({get_bst_height(t), get_bst_ipl(t)});
    }
    if (t != nullptr) destroy_bst(t);
  }
  return measured;
}
