// model_theory: the exact expectations the model table compares against.
//   model_theory MODEL N   prints "HEIGHT IPL IPL_SD", a "-" where not computed
// MODEL: shape (morvex's kind b, from bin-tree's own splits), uniform-shape
// (all C_N shapes alike) or uniform-bst (search trees of uniform random
// permutations).  Heights and the IPL's standard deviation come from the
// split recursion, computed up to 2000 nodes (its cost grows as N^2 times
// the height's spread); the IPL's mean of kind b up to 10^4, the uniform ones
// by their closed forms at any N.  Past 2000 nodes the uniform shapes' IPL
// standard deviation is that of the limit, sqrt((10/3 - pi) N^3), above the
// exact one.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "theory.h"

namespace {

constexpr int kRecursionLimit = 2000;
constexpr int kShapeMeanLimit = 10000;

void print_or_dash(bool known, long double value) {
  if (known)
    printf("%.6Lf", value);
  else
    fputs("-", stdout);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    fputs("usage: model_theory shape|uniform-shape|uniform-bst N\n", stderr);
    return 1;
  }
  const char *model = argv[1];
  const long long n = atoll(argv[2]);
  if (n < 2 || n > 100000000) {
    fputs("model_theory: N from 2 to 10^8\n", stderr);
    return 1;
  }
  const bool recursion = n <= kRecursionLimit;
  exact_measures e;
  bool ipl_known = true, sd_known = recursion;
  if (strcmp(model, "shape") == 0) {
    ipl_known = n <= kShapeMeanLimit;
    if (ipl_known) e = model_moments(shape_model_splits((int)n), (int)n, recursion);
  } else if (strcmp(model, "uniform-shape") == 0) {
    if (recursion) e = model_moments(uniform_shape_splits((int)n), (int)n);
    e.ipl_mean = uniform_shape_mean_ipl(n);
    if (!recursion) {
      e.ipl_variance = uniform_shape_ipl_variance_limit() * powl((long double)n, 3);
      sd_known = true;
    }
  } else if (strcmp(model, "uniform-bst") == 0) {
    if (recursion) e = model_moments(uniform_permutation_splits((int)n), (int)n);
    e.ipl_mean = uniform_permutation_mean_ipl(n);
  } else {
    fprintf(stderr, "model_theory: unknown model %s\n", model);
    return 1;
  }
  print_or_dash(recursion && ipl_known, e.height_mean);
  putchar(' ');
  print_or_dash(ipl_known, e.ipl_mean);
  putchar(' ');
  print_or_dash(sd_known, sqrtl(e.ipl_variance));
  putchar('\n');
  return 0;
}
