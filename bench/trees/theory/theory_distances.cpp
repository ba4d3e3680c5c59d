// The asymptotic forms against the exact values: at the top of each exact
// range and one decade below it, the exact mean and sd, the form's, and
// their differences.  Takes about two minutes (uniform permutations'
// heights at 10^7).
#include <stdio.h>

#include "tree-theory.h"

int main() {
  const struct {
    theory_model model;
    theory_measure measure;
  } cases[] = {{THEORY_UNIFORM_PERMUTATIONS, THEORY_HEIGHT},
               {THEORY_UNIFORM_SHAPES, THEORY_HEIGHT},
               {THEORY_B_MODEL, THEORY_HEIGHT},
               {THEORY_B_MODEL, THEORY_IPL}};
  printf(
      "model\tmeasure\tN\texact mean\tform's mean\tdifference\texact sd\tform's sd\t"
      "difference\n");
  for (const auto &c : cases) {
    const long long top = theory_exact_limit(c.model, c.measure);
    for (long long n : {top / 10, top}) {
      theory_value exact, form;
      if (theory_value_of(c.model, c.measure, n, &exact) != THEORY_OK ||
          theory_asymptotic_value(c.model, c.measure, n, &form) != THEORY_OK) {
        fprintf(stderr, "theory_distances: not enough memory at %lld\n", n);
        return 1;
      }
      printf(
          "%s\t%s\t%lld\t%.10g\t%.10g\t%+.4g (%+.3f %%)\t%.10g\t%.10g\t%+.4g (%+.3f "
          "%%)\n",
          theory_model_name(c.model), theory_measure_name(c.measure), n, exact.mean,
          form.mean, form.mean - exact.mean, 100 * (form.mean / exact.mean - 1), exact.sd,
          form.sd, form.sd - exact.sd, 100 * (form.sd / exact.sd - 1));
      fflush(stdout);
    }
  }
  return 0;
}
