// random_tree_params against a plain recursive sampler with a plain binary
// search over the same tables, and against the random draws alone;
// init_bin_tree_gen at two sizes.  The draws of a tree are counted through
// the tests' rand() (scripted_rand.h), which forwards every call to the C
// library's generator.
#include <vector>

#include <benchmark/benchmark.h>

#include "bin-tree.h"
#include "random15.h"
#include "scripted_rand.h"

namespace {

// The yardstick's search: a plain binary search with an equality test at
// every probe, where the module's settles the first and last splits up
// front.
int plain_search(const double *t, int size, double u) {
  int lo = 0, hi = size - 1, mid = (lo + hi) / 2;
  for (;;) {
    if (t[mid] == u) return mid;
    if (t[mid] > u)
      hi = mid - 1;
    else
      lo = mid + 1;
    if (lo >= hi) return t[lo] < u ? lo + 1 : lo;
    mid = (lo + hi) / 2;
  }
}

int plain_height, plain_ipl;

std::vector<std::vector<double>> plain_tables;  // the double tables, by size

void make_plain_tables(int n) {
  plain_tables.assign(n + 1, {});
  for (int size = 2; size <= n; size++) {
    plain_tables[size].resize(size);
    bin_tree_split_table(size, plain_tables[size].data());
  }
}

void plain_sampler(int size, int depth) {
  if (size == 0) return;
  plain_ipl += depth;
  if (size == 1) {
    if (depth + 1 > plain_height) plain_height = depth + 1;
    return;
  }
  const double u = (double)random15() / 32767.0;
  const int k = plain_search(plain_tables[size].data(), size, u);
  plain_sampler(k, depth + 1);
  plain_sampler(size - 1 - k, depth + 1);
}

// Counted so that the yardstick of the draws alone takes just as many.
double draws_per_tree(int n) {
  srand(7);
  reset_rand_calls();
  const int trees = 200;
  for (int i = 0; i < trees; i++) {
    int h, ipl;
    random_tree_params(n, &h, &ipl);
  }
  return (double)rand_calls() / trees;
}

void BM_RandomTreeParams(benchmark::State &state) {
  const int n = (int)state.range(0);
  init_bin_tree_gen(n);
  srand(1);
  for (auto _ : state) {
    int h, ipl;
    random_tree_params(n, &h, &ipl);
    benchmark::DoNotOptimize(ipl);
  }
  deinit_bin_tree_gen();
}

void BM_PlainRecursiveSampler(benchmark::State &state) {
  const int n = (int)state.range(0);
  init_bin_tree_gen(n);
  make_plain_tables(n);
  srand(1);
  for (auto _ : state) {
    plain_height = plain_ipl = 0;
    plain_sampler(n, 0);
    benchmark::DoNotOptimize(plain_ipl);
  }
  deinit_bin_tree_gen();
}

void BM_DrawsAlone(benchmark::State &state) {
  const int n = (int)state.range(0);
  init_bin_tree_gen(n);
  const long per_tree = (long)(draws_per_tree(n) + 0.5);
  deinit_bin_tree_gen();
  state.counters["draws"] = (double)per_tree;
  srand(1);
  for (auto _ : state) {
    double sum = 0;
    for (long i = 0; i < per_tree; i++) sum += (double)random15() / 32767.0;
    benchmark::DoNotOptimize(sum);
  }
}

void BM_InitBinTreeGen(benchmark::State &state) {
  const int n = (int)state.range(0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(init_bin_tree_gen(n));
    deinit_bin_tree_gen();
  }
}

BENCHMARK(BM_RandomTreeParams)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRecursiveSampler)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawsAlone)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InitBinTreeGen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
