// see tree-theory.h.  Only this file holds the tops of the exact ranges and
// the asymptotic forms' measured constants that carry each model beyond
// them.
#include "tree-theory.h"

#include <math.h>
#include <string.h>

#include "b-model.h"
#include "closed-forms.h"
#include "height-levels.h"
#include "ipl-distribution.h"
#include "memory-budget.h"

using namespace theory_parts;

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// The exact ranges, each top set by its time (docs/performance.md).
constexpr long long kPermutationHeightLimit = 10000000;
constexpr long long kShapeHeightLimit = 100000;
constexpr long long kBModelHeightLimit = 3000;
constexpr long long kBModelIplLimit = 100000;
constexpr long long kIplDistributionLimit = 100;

/* The asymptotic forms' measured constants: the exact value at the top of
 * the exact range less the form's leading terms there (for kind b's IPL,
 * the ratio of kind b's exact value to uniform shapes').  One decade below
 * the top the forms so completed lie off the exact values by: uniform
 * permutations -0.042 (mean, 0.08 %) and +0.040 (sd); uniform shapes -1.16
 * (mean, 0.33 %) and -0.006 (sd); kind b's heights -0.50 (0.9 %) and
 * -0.022, its IPL +0.23 % and +0.16 % (bench/trees/theory measures them
 * again).  Kind b's heights are uniform shapes' less their difference at
 * the top, which changes by some 0.5 a decade; its IPL's share of uniform
 * shapes', which tends to 1 by some half its distance a decade. */
constexpr long double kPermutationHeightMeanOffset = -4.365646538291416L;  // at 10^7
constexpr long double kPermutationHeightSd = 2.270722552601981L;
constexpr long double kShapeHeightMeanOffset = -9.003866815694940L;  // at 10^5
constexpr long double kShapeHeightSdOffset = -1.409494090420119L;
constexpr long double kBModelHeightMeanShift = -1.316638740800700L;  // at 3000
constexpr long double kBModelHeightSdShift = -0.178910845962449L;
constexpr long double kBModelIplMeanRatio = 0.998418860609323L;  // at 10^5
constexpr long double kBModelIplSdRatio = 0.999257174978621L;

// alpha: the root >= 2 of alpha ln(2e / alpha) = 1; beta = 3 alpha / (2 alpha - 2).
constexpr long double kHeightAlpha = 4.311070407001005035047076L;
constexpr long double kHeightBeta = 3 * kHeightAlpha / (2 * kHeightAlpha - 2);

long double permutation_height_form(long long n) {
  const long double ln = logl((long double)n);
  return kHeightAlpha * ln - kHeightBeta * logl(ln);
}

// 2 sqrt(pi n) and 2 sqrt(pi (pi - 3) / 3) sqrt(n), the mean and sd of the
// height of shapes uniform over all shapes (the theta law).
long double shape_height_mean_form(long long n) {
  return 2 * sqrtl(kPi * n);
}
long double shape_height_sd_form(long long n) {
  return 2 * sqrtl(kPi * (kPi - 3) / 3) * sqrtl((long double)n);
}

bool valid_size(long long n) {
  return n >= 1 && n <= THEORY_LARGEST_N;
}

theory_value make_value(theory_model model, theory_measure measure, long double mean,
                        long double sd, theory_method method) {
  return {model, measure, (double)mean, (double)sd, method};
}

theory_status exact_height_tails(theory_model model, int n, std::vector<double> *tail) {
  bool done;
  if (model == THEORY_B_MODEL) {
    // Both needs at once, before the splits take their time to be made.
    const unsigned long long need =
        b_model_split_bytes(n) + split_height_bytes(b_model_split_entries(n), n);
    split_model splits;
    done = memory_budget_allows(need) && b_model_splits(n, &splits) &&
           split_height_tails(splits, n, tail);
  } else {
    done = product_height_tails(model == THEORY_UNIFORM_SHAPES
                                    ? product_splits::uniform_shapes
                                    : product_splits::uniform_permutations,
                                n, tail);
  }
  return done ? THEORY_OK : THEORY_NO_MEMORY;
}

theory_status exact_height(theory_model model, long long n, theory_value *out) {
  std::vector<double> tail;
  const theory_status status = exact_height_tails(model, (int)n, &tail);
  if (status != THEORY_OK) return status;
  const height_moments m = moments_of_tails(tail);
  *out = make_value(model, THEORY_HEIGHT, m.mean, m.sd, THEORY_EXACT);
  return THEORY_OK;
}

theory_value asymptotic_shape_height(long long n) {
  return make_value(THEORY_UNIFORM_SHAPES, THEORY_HEIGHT,
                    shape_height_mean_form(n) + kShapeHeightMeanOffset,
                    shape_height_sd_form(n) + kShapeHeightSdOffset, THEORY_ASYMPTOTIC);
}

/* Uniform shapes' height at n, exact or asymptotic, kept for the last n
 * asked: kind b's asymptotic height at n is made from it, and kind b shows
 * both. */
theory_status uniform_shape_height(long long n, theory_value *out) {
  static long long known_n = 0;
  static theory_value known;
  if (n != known_n) {
    if (n > kShapeHeightLimit) {
      known = asymptotic_shape_height(n);
    } else {
      const theory_status status = exact_height(THEORY_UNIFORM_SHAPES, n, &known);
      if (status != THEORY_OK) return status;
    }
    known_n = n;
  }
  *out = known;
  return THEORY_OK;
}

theory_status asymptotic_height(theory_model model, long long n, theory_value *out) {
  if (model == THEORY_UNIFORM_PERMUTATIONS) {
    *out = make_value(model, THEORY_HEIGHT,
                      permutation_height_form(n) + kPermutationHeightMeanOffset,
                      kPermutationHeightSd, THEORY_ASYMPTOTIC);
    return THEORY_OK;
  }
  if (model == THEORY_UNIFORM_SHAPES) {
    *out = asymptotic_shape_height(n);
    return THEORY_OK;
  }
  theory_value shapes;
  const theory_status status = uniform_shape_height(n, &shapes);
  if (status != THEORY_OK) return status;
  *out = make_value(model, THEORY_HEIGHT, shapes.mean + kBModelHeightMeanShift,
                    shapes.sd + kBModelHeightSdShift, THEORY_ASYMPTOTIC);
  return THEORY_OK;
}

theory_value asymptotic_b_model_ipl(long long n) {
  const ipl_moments ideal = uniform_shape_ipl(n);
  return make_value(THEORY_B_MODEL, THEORY_IPL, ideal.mean * kBModelIplMeanRatio,
                    sqrtl(ideal.variance) * kBModelIplSdRatio, THEORY_ASYMPTOTIC);
}

theory_status ipl_value(theory_model model, long long n, theory_value *out) {
  ipl_moments m;
  if (model == THEORY_UNIFORM_PERMUTATIONS) {
    m = uniform_permutation_ipl(n);
  } else if (model == THEORY_UNIFORM_SHAPES) {
    m = uniform_shape_ipl(n);
  } else if (n <= kBModelIplLimit) {
    if (!b_model_ipl((int)n, &m)) return THEORY_NO_MEMORY;
  } else {
    *out = asymptotic_b_model_ipl(n);
    return THEORY_OK;
  }
  *out = make_value(model, THEORY_IPL, m.mean, sqrtl(m.variance > 0 ? m.variance : 0),
                    THEORY_EXACT);
  return THEORY_OK;
}

}  // namespace

const char *theory_model_name(theory_model model) {
  switch (model) {
    case THEORY_B_MODEL:
      return "b-model";
    case THEORY_UNIFORM_SHAPES:
      return "uniform-shapes";
    case THEORY_UNIFORM_PERMUTATIONS:
      return "uniform-permutations";
  }
  return "";
}

const char *theory_measure_name(theory_measure measure) {
  return measure == THEORY_HEIGHT ? "height" : "ipl";
}

const char *theory_method_name(theory_method method) {
  return method == THEORY_EXACT ? "exact" : "asymptotic";
}

int theory_model_named(const char *name, theory_model *model) {
  for (theory_model m :
       {THEORY_B_MODEL, THEORY_UNIFORM_SHAPES, THEORY_UNIFORM_PERMUTATIONS})
    if (strcmp(name, theory_model_name(m)) == 0) {
      *model = m;
      return 1;
    }
  return 0;
}

std::vector<theory_model> theory_models_of_kind(char kind) {
  if (kind == 'b') return {THEORY_B_MODEL, THEORY_UNIFORM_SHAPES};
  if (kind == 'p') return {THEORY_UNIFORM_PERMUTATIONS};
  return {};
}

long long theory_exact_limit(theory_model model, theory_measure measure) {
  if (measure == THEORY_IPL)
    return model == THEORY_B_MODEL ? kBModelIplLimit : THEORY_LARGEST_N;
  switch (model) {
    case THEORY_B_MODEL:
      return kBModelHeightLimit;
    case THEORY_UNIFORM_SHAPES:
      return kShapeHeightLimit;
    case THEORY_UNIFORM_PERMUTATIONS:
      return kPermutationHeightLimit;
  }
  return 0;
}

long long theory_ipl_distribution_limit(theory_model) {
  return kIplDistributionLimit;
}

theory_status theory_asymptotic_value(theory_model model, theory_measure measure,
                                      long long n, theory_value *out) {
  if (!valid_size(n)) return THEORY_BAD_ARGUMENT;
  if (measure == THEORY_HEIGHT) return asymptotic_height(model, n, out);
  if (model != THEORY_B_MODEL) return THEORY_BAD_ARGUMENT;
  *out = asymptotic_b_model_ipl(n);
  return THEORY_OK;
}

theory_status theory_value_of(theory_model model, theory_measure measure, long long n,
                              theory_value *out) {
  if (!valid_size(n)) return THEORY_BAD_ARGUMENT;
  if (measure == THEORY_IPL) return ipl_value(model, n, out);
  if (n > theory_exact_limit(model, THEORY_HEIGHT))
    return asymptotic_height(model, n, out);
  if (model == THEORY_UNIFORM_SHAPES) return uniform_shape_height(n, out);
  return exact_height(model, n, out);
}

theory_status theory_values_of_kind(char kind, long long n,
                                    std::vector<theory_value> *out) {
  out->clear();
  const std::vector<theory_model> models = theory_models_of_kind(kind);
  if (models.empty()) return THEORY_BAD_ARGUMENT;
  for (theory_model model : models)
    for (theory_measure measure : {THEORY_HEIGHT, THEORY_IPL}) {
      theory_value v;
      const theory_status status = theory_value_of(model, measure, n, &v);
      if (status != THEORY_OK) return status;
      out->push_back(v);
    }
  return THEORY_OK;
}

theory_status theory_height_distribution(theory_model model, long long n,
                                         std::vector<double> *p, theory_value *value) {
  if (!valid_size(n)) return THEORY_BAD_ARGUMENT;
  if (n > theory_exact_limit(model, THEORY_HEIGHT)) return THEORY_NOT_EXACT;
  std::vector<double> tail;
  const theory_status status = exact_height_tails(model, (int)n, &tail);
  if (status != THEORY_OK) return status;
  *p = distribution_of_tails(tail);
  if (value != nullptr) {
    const height_moments m = moments_of_tails(tail);
    *value = make_value(model, THEORY_HEIGHT, m.mean, m.sd, THEORY_EXACT);
  }
  return THEORY_OK;
}

theory_status theory_ipl_distribution(theory_model model, long long n,
                                      std::vector<double> *p) {
  if (!valid_size(n)) return THEORY_BAD_ARGUMENT;
  if (n > kIplDistributionLimit) return THEORY_NOT_EXACT;
  split_model splits;
  if (model == THEORY_B_MODEL) {
    if (!b_model_splits((int)n, &splits)) return THEORY_NO_MEMORY;
  } else if (model == THEORY_UNIFORM_SHAPES) {
    uniform_shape_splits((int)n, &splits);
  } else {
    uniform_permutation_splits((int)n, &splits);
  }
  return split_ipl_distribution(splits, (int)n, p) ? THEORY_OK : THEORY_NO_MEMORY;
}

theory_status theory_b_model_splits(int n, split_model *model) {
  if (!valid_size(n)) return THEORY_BAD_ARGUMENT;
  return b_model_splits(n, model) ? THEORY_OK : THEORY_NO_MEMORY;
}

theory_status theory_split_height_distribution(const split_model &model, int n,
                                               std::vector<double> *p, double *mean,
                                               double *sd) {
  if (n < 1 || n > model.largest) return THEORY_BAD_ARGUMENT;
  std::vector<double> tail;
  if (!split_height_tails(model, n, &tail)) return THEORY_NO_MEMORY;
  *p = distribution_of_tails(tail);
  const height_moments m = moments_of_tails(tail);
  *mean = m.mean;
  *sd = m.sd;
  return THEORY_OK;
}

theory_status theory_split_ipl_distribution(const split_model &model, int n,
                                            std::vector<double> *p) {
  if (n < 1 || (n > 1 && n > model.largest)) return THEORY_BAD_ARGUMENT;
  return split_ipl_distribution(model, n, p) ? THEORY_OK : THEORY_NO_MEMORY;
}
