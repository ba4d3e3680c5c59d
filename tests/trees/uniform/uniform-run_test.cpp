// uniform-run: the same totals on any number of threads and for a run
// split by its first tree, equal to the trees measured one by one.
#include "uniform-run.h"

#include <gtest/gtest.h>

#include "uniform-tree.h"

namespace {

uniform_run::totals run(char kind, uint64_t nodes, uint64_t first, int64_t trees,
                        int threads, std::atomic<int64_t> *done = nullptr) {
  uniform_run::request r{kind, nodes, 11, first, trees, threads, true, nullptr, done, {}};
  uniform_run::totals t;
  EXPECT_EQ(uniform_run::run_trees(r, &t), uniform_run::RUN_DONE);
  return t;
}

void expect_same(const uniform_run::totals &a, const uniform_run::totals &b) {
  EXPECT_TRUE(a.height_sum == b.height_sum);
  EXPECT_TRUE(a.ipl_sum == b.ipl_sum);
  EXPECT_EQ(a.heights, b.heights);
  EXPECT_EQ(a.ipls, b.ipls);
}

// The trees measured one at a time on this thread.
uniform_run::totals one_by_one(char kind, uint64_t nodes, uint64_t first, int64_t trees) {
  uniform_run::totals t;
  for (int64_t i = 0; i < trees; i++) {
    const uniform_tree::measures m =
        uniform_tree::measure_tree(kind, {11, first + (uint64_t)i}, nodes);
    t.height_sum += m.height;
    t.ipl_sum += m.ipl;
    t.heights[m.height]++;
    t.ipls[m.ipl]++;
  }
  return t;
}

// Many trees taken whole; fewer trees than threads, so the last ones are
// spread; one tree spread over every thread.
TEST(UniformRun, TheSameTotalsOnAnyNumberOfThreads) {
  const struct {
    char kind;
    uint64_t nodes;
    int64_t trees;
  } cases[] = {{'b', 20000, 40}, {'p', 1000000, 3}, {'b', 3000000, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(1, c.kind) + " " + std::to_string(c.nodes));
    const uniform_run::totals alone = one_by_one(c.kind, c.nodes, 5, c.trees);
    for (int threads : {1, 2, 7, 15}) {
      SCOPED_TRACE(threads);
      std::atomic<int64_t> done{0};
      expect_same(run(c.kind, c.nodes, 5, c.trees, threads, &done), alone);
      EXPECT_EQ(done.load(), c.trees);
    }
  }
}

TEST(UniformRun, PartsOfARunAddUpToIt) {
  const uniform_run::totals whole = run('p', 5000, 100, 30, 3);
  uniform_run::totals sum;
  for (const auto &[first, trees] :
       {std::pair<uint64_t, int64_t>{100, 7}, {107, 20}, {127, 3}}) {
    const uniform_run::totals part = run('p', 5000, first, trees, 2);
    sum.height_sum += part.height_sum;
    sum.ipl_sum += part.ipl_sum;
    for (const auto &[v, n] : part.heights) sum.heights[v] += n;
    for (const auto &[v, n] : part.ipls) sum.ipls[v] += n;
  }
  expect_same(sum, whole);
}

/* A stop ends the run, before it starts or in the middle of a tree spread
 * over every thread: two trees of 2^40 nodes, hours of work on any machine,
 * the stop set at the first poll while the threads walk the first of them
 * (one thread takes it, the three hungry ones are handed its subtrees).  No
 * tree is counted, and the records of the spread tree's parts, walked and
 * left in the pool alike, go with the run (LeakSanitizer, with leak
 * detection on, finds none). */
TEST(UniformRun, AStopEndsTheRun) {
  for (const bool before : {true, false}) {
    SCOPED_TRACE(before ? "stopped before the run" : "stopped mid-run");
    std::atomic<bool> stop{before};
    std::atomic<int64_t> done{0};
    uniform_run::request r{'b',   uint64_t{1} << 40,
                           1,     0,
                           2,     4,
                           true,  &stop,
                           &done, [&stop] { stop.store(true); }};
    uniform_run::totals t;
    EXPECT_EQ(uniform_run::run_trees(r, &t), uniform_run::RUN_STOPPED);
    EXPECT_EQ(done.load(), 0);
    EXPECT_TRUE(t.heights.empty() && t.ipls.empty());
  }
}

}  // namespace
