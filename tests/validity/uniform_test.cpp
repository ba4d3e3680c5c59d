// morvex-uniform against its two ideals: every shape of up to 8 nodes by
// chi-square against its exact probability, the program's tables at 5
// nodes against the exact distributions, the mean height and IPL at 10^3,
// 10^5 and 10^7 nodes within 4.5 standard errors of the exact values, and
// the same bytes from every thread count and from a run split in parts and
// merged.  The numbers are read from the program's tallies.
#include <math.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "program_output.h"
#include "run_program.h"
#include "theory.h"
#include "uniform-tree-readout.h"
#include "uniform-tree.h"
#include "uniform_expectations.h"

namespace {

const std::string kProgram = MORVEX_UNIFORM_PATH;
constexpr double kLimit = 4.5;  // standard errors

// ---- Shapes of up to 8 nodes ----

// A shape as its nodes' left sizes in preorder, one base-8 digit each.
using split_draw = uint64_t (*)(uniform_tree::tree_key, uint64_t first, uint64_t size);

long long shape_code(split_draw draw, uniform_tree::tree_key key, uint64_t first,
                     uint64_t size, long long code) {
  if (size == 0) return code;
  const uint64_t k = size == 1 ? 0 : draw(key, first, size);
  code = code * 8 + (long long)k;
  code = shape_code(draw, key, first, k, code);
  return shape_code(draw, key, first + k + 1, size - 1 - k, code);
}

// Every shape of n nodes with its exact probability, coded as above:
// b, 1/C_n each; p, the product over the nodes of 1/(subtree size).
// `todo` holds the sizes of the subtrees still to code, the next last.
void every_shape_of(char kind, std::vector<int> todo, long long code, long double p,
                    distribution *out) {
  while (!todo.empty() && todo.back() == 0) todo.pop_back();
  if (todo.empty()) {
    (*out)[code] += p;
    return;
  }
  const int size = todo.back();
  todo.pop_back();
  for (int k = 0; k < size; k++) {
    std::vector<int> next = todo;
    next.push_back(size - 1 - k);  // the right subtree, after the left
    next.push_back(k);
    every_shape_of(kind, next, code * 8 + k, kind == 'p' ? p / size : p, out);
  }
}

distribution exact_shapes(char kind, int n) {
  distribution shapes;
  every_shape_of(kind, {n}, 0, 1.0L, &shapes);
  if (kind == 'b')
    for (auto &[code, p] : shapes) p = 1.0L / (long double)shapes.size();
  return shapes;
}

uint64_t shape_draw(uniform_tree::tree_key key, uint64_t first, uint64_t size) {
  return uniform_tree::draw_split('b', key, first, size);
}
uint64_t permutation_draw(uniform_tree::tree_key key, uint64_t first, uint64_t size) {
  return uniform_tree::draw_split('p', key, first, size);
}

/* A whole tree of up to kStreamNodes nodes as the program draws it: every
 * split of 3 nodes or more from the tree's one stream, the smaller child's
 * subtree before the larger's (the left when equal).  A subtree of 2 nodes
 * takes no draw in the program, since both of its shapes measure the same;
 * here its side comes from its own lane-0 draw, a fair coin under either
 * law, independent of the stream. */
struct streamed_shape {
  char kind;
  uniform_tree::tree_key key;
  uniform_tree::subtree_draws draws;

  // The subtree's code in shape_code's digits: its root's split, then its
  // left subtree's, then its right's.
  long long code(uint64_t first, uint64_t size) {
    if (size == 0) return 0;
    if (size == 1) return 0;
    if (size == 2) return (long long)uniform_tree::draw_split(kind, key, first, 2) * 8;
    const uint64_t k = draws.split(kind, size), right = size - 1 - k;
    long long left_code, right_code;
    if (k <= right) {
      left_code = code(first, k);
      right_code = code(first + k + 1, right);
    } else {
      right_code = code(first + k + 1, right);
      left_code = code(first, k);
    }
    return (((long long)k << (3 * k)) + left_code) << (3 * right) | right_code;
  }
};

long long streamed_shape_code(char kind, uniform_tree::tree_key key, uint64_t n) {
  streamed_shape s{kind, key, uniform_tree::subtree_draws(key, 0, n)};
  return s.code(0, n);
}

long long streamed_b(uniform_tree::tree_key key, uint64_t n) {
  return streamed_shape_code('b', key, n);
}
long long streamed_p(uniform_tree::tree_key key, uint64_t n) {
  return streamed_shape_code('p', key, n);
}
long long drawn_one_by_one(split_draw draw, uniform_tree::tree_key key, uint64_t n) {
  return shape_code(draw, key, 0, n, 0);
}

/* A million trees of each size: as the program draws them (from a stream,
 * with the alias tables for b), and each split drawn on its own, kind b
 * also through the rejection that larger sizes take, so that every path
 * is checked against every shape's probability. */
TEST(UniformShapes, EveryShapeOfUpTo8NodesAtItsExactProbability) {
  const struct {
    char kind;
    split_draw draw;  // null: streamed
    long long (*streamed)(uniform_tree::tree_key, uint64_t);
    const char *what;
  } samplers[] = {
      {'b', nullptr, streamed_b, "b streamed"},
      {'p', nullptr, streamed_p, "p streamed"},
      {'b', shape_draw, nullptr, "b"},
      {'b', uniform_tree::shape_split_by_rejection, nullptr, "b by rejection"},
      {'p', permutation_draw, nullptr, "p"}};
  for (const auto &s : samplers)
    for (int n = 2; n <= 8; n++) {
      SCOPED_TRACE(std::string(s.what) + ", " + std::to_string(n) + " nodes");
      std::unordered_map<long long, long long> counts;
      const int trees = 1000000;
      for (int t = 0; t < trees; t++) {
        const uniform_tree::tree_key key{(uint64_t)n, (uint64_t)t};
        counts[s.draw != nullptr ? drawn_one_by_one(s.draw, key, (uint64_t)n)
                                 : s.streamed(key, (uint64_t)n)]++;
      }
      const std::map<long long, long long> seen(counts.begin(), counts.end());
      const distribution exact = exact_shapes(s.kind, n);
      const chi_square x = chi_square_test(seen, exact);
      EXPECT_LT(x.statistic, x.limit(5)) << x.degrees << " degrees";
      EXPECT_EQ(seen.size(), exact.size());
    }
}

// ---- The program's output ----

run_limits patient() {
  run_limits limits;
  limits.timeout_seconds = 900;
  return limits;
}

std::string run_output(const std::vector<std::string> &args) {
  const run_result r = run_program(kProgram, args, "", patient());
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

morvex_run run_uniform(const std::vector<std::string> &args) {
  const morvex_run run = run_tallied(kProgram, args);
  EXPECT_TRUE(run.ok);
  return run;
}

// The heights and IPLs the program counts at 5 nodes against their exact
// distributions.
TEST(UniformPrograms, TablesAtFiveNodesFollowTheExactDistributions) {
  for (char kind : {'b', 'p'}) {
    SCOPED_TRACE(kind);
    const morvex_run run =
        run_uniform({std::string(1, kind), "-h", "-N5", "-r200000", "-s21"});
    const exact_measures exact = model_measures(
        kind == 'b' ? THEORY_UNIFORM_SHAPES : THEORY_UNIFORM_PERMUTATIONS, 5, true);
    const chi_square h = chi_square_test(run.heights, exact.height);
    const chi_square i = chi_square_test(run.ipls, exact.ipl);
    EXPECT_LT(h.statistic, h.limit(5));
    EXPECT_LT(i.statistic, i.limit(5));
  }
}

/* Mean height and IPL against the exact values: the IPL's mean and
 * variance in closed form, the height's from uniform_height_moments. */
TEST(UniformPrograms, MeansMatchTheExactValues) {
  const struct {
    char kind;
    long long n;
    int trees, seed;
  } cases[] = {{'b', 1000, 20000, 1},  {'p', 1000, 20000, 2},  {'b', 100000, 1000, 3},
               {'p', 100000, 2000, 4}, {'b', 10000000, 30, 5}, {'p', 10000000, 100, 6}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(1, c.kind) + " " + std::to_string(c.n));
    const morvex_run run =
        run_uniform({std::string(1, c.kind), "-N" + std::to_string(c.n),
                     "-r" + std::to_string(c.trees), "-s" + std::to_string(c.seed)});
    const double height = run.height_mean, ipl = run.ipl_mean;
    const exact_moments e = uniform_ipl_moments(c.kind, c.n);
    EXPECT_LT(fabs(z_score(ipl, (double)e.mean, sqrt((double)e.variance / c.trees))),
              kLimit)
        << ipl << " vs " << (double)e.mean;
    exact_moments h;
    if (uniform_height_moments(c.kind, c.n, &h)) {
      EXPECT_LT(fabs(z_score(height, (double)h.mean, sqrt((double)h.variance / c.trees))),
                kLimit)
          << height << " vs " << (double)h.mean;
    }
  }
}

// The closed forms of the IPL against a split recursion over sizes
// (uniform_ipl_by_split_recursion), and the shapes' variance against its
// known limit.
TEST(UniformPrograms, ClosedFormsAgreeWithTheSplitRecursion) {
  for (char kind : {'b', 'p'})
    for (int n : {1, 2, 10, 1000}) {
      const exact_moments e = uniform_ipl_by_split_recursion(kind, n);
      const exact_moments closed = uniform_ipl_moments(kind, n);
      EXPECT_NEAR((double)closed.mean, (double)e.mean, 1e-12 * (double)(e.mean + 1));
      EXPECT_NEAR((double)closed.variance, (double)e.variance,
                  1e-9 * (double)(e.variance + 1))
          << kind << n;
    }
  const long double n = 1e7;
  EXPECT_NEAR((double)(uniform_ipl_moments('b', 10000000).variance / (n * n * n)),
              (double)uniform_shape_ipl_variance_limit(), 1e-3);
}

// Every thread count gives the same bytes: many trees taken whole, a few
// spread, one spread over every thread.
TEST(UniformPrograms, TheSameBytesOnEveryNumberOfThreads) {
  const std::vector<std::vector<std::string>> runs = {
      {"b", "-h", "-N300000", "-r30", "-s7"},
      {"p", "-h", "-N2000000", "-r3", "-s8"},
      {"b", "-h", "-N20000000", "-r1", "-s9"}};
  for (const std::vector<std::string> &args : runs) {
    std::vector<std::string> one = args;
    one.push_back("-j1");
    const std::string expected = run_output(one);
    for (const char *threads : {"-j2", "-j7", "-j15"}) {
      std::vector<std::string> many = args;
      many.push_back(threads);
      EXPECT_EQ(run_output(many), expected)
          << args[0] << " " << args[2] << " " << threads;
    }
  }
}

// Trees 0..59 of a seed in one run, and in three parts chosen by -o and -r:
// their tallies merged by morvex-merge print the one run's bytes.
TEST(UniformPrograms, APartedRunMergesIntoTheWholeRun) {
  for (const char *kind : {"b", "p"}) {
    const std::string whole = run_output({kind, "-h", "-N100000", "-r60", "-s3"});
    std::string parts;
    for (const auto &[first, trees] : {std::pair<int, int>{0, 25}, {25, 1}, {26, 34}})
      parts += run_output({kind, "-T", "-h", "-N100000", "-r" + std::to_string(trees),
                           "-s3", "-o" + std::to_string(first), "-j2"});
    const run_result merged = run_program(MORVEX_MERGE_PATH, {}, parts);
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(visible_bytes(merged.out), visible_bytes(whole)) << kind;
  }
}

}  // namespace
