// The theory module's heights by FFT against the term-by-term recurrence
// over the same splits (the validity suite's former way), and kind b's IPL
// against the same recurrence over bin-tree's held tables searched for each
// of the 32768 draws (the same former way), side by side at the same sizes.
#include <vector>

#include <benchmark/benchmark.h>

#include "b-model.h"
#include "bin-tree.h"
#include "height-levels.h"
#include "ipl-distribution.h"

namespace {

using namespace theory_parts;

void heights_by_fft(benchmark::State &state, product_splits splits) {
  const int n = (int)state.range(0);
  std::vector<double> tail;
  for (auto _ : state) {
    if (!product_height_tails(splits, n, &tail)) state.SkipWithError("no memory");
    benchmark::DoNotOptimize(tail.data());
  }
  state.counters["levels"] = (double)tail.size();
}

void heights_term_by_term(benchmark::State &state, product_splits splits) {
  const int n = (int)state.range(0);
  split_model model;
  if (splits == product_splits::uniform_permutations)
    uniform_permutation_splits(n, &model);
  else
    uniform_shape_splits(n, &model);
  std::vector<double> tail;
  for (auto _ : state) {
    if (!split_height_tails(model, n, &tail)) state.SkipWithError("no memory");
    benchmark::DoNotOptimize(tail.data());
  }
}

void BM_PermutationHeightsByFft(benchmark::State &state) {
  heights_by_fft(state, product_splits::uniform_permutations);
}
void BM_PermutationHeightsTermByTerm(benchmark::State &state) {
  heights_term_by_term(state, product_splits::uniform_permutations);
}
void BM_ShapeHeightsByFft(benchmark::State &state) {
  heights_by_fft(state, product_splits::uniform_shapes);
}
void BM_ShapeHeightsTermByTerm(benchmark::State &state) {
  heights_term_by_term(state, product_splits::uniform_shapes);
}

BENCHMARK(BM_PermutationHeightsByFft)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PermutationHeightsTermByTerm)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeHeightsByFft)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeHeightsTermByTerm)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_BModelIpl(benchmark::State &state) {
  const int n = (int)state.range(0);
  ipl_moments m;
  for (auto _ : state) {
    if (!b_model_ipl(n, &m)) state.SkipWithError("no memory");
    benchmark::DoNotOptimize(m);
  }
}

// The former way: the held tables, every draw searched, the moments by
// the same recurrence in long double.
void BM_BModelIplFromHeldTables(benchmark::State &state) {
  const int n = (int)state.range(0);
  long double result = 0;
  for (auto _ : state) {
    if (init_bin_tree_gen(n) != 1) state.SkipWithError("no tables");
    std::vector<long double> mean(n + 1, 0.0L), variance(n + 1, 0.0L), p;
    for (int size = 2; size <= n; size++) {
      p.assign(size, 0.0L);
      for (int r = 0; r < 32768; r++)
        p[bin_tree_split(size, r / 32767.0)] += 1.0L / 32768;
      const int m = size - 1;
      long double first = 0, square = 0;
      for (int k = 0; k < size; k++) {
        const long double given = mean[k] + mean[m - k] + m;
        first += p[k] * given;
        square += p[k] * (variance[k] + variance[m - k] + given * given);
      }
      mean[size] = first;
      variance[size] = square - first * first;
    }
    result = mean[n];
    benchmark::DoNotOptimize(result);
    deinit_bin_tree_gen();
  }
}

BENCHMARK(BM_BModelIpl)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BModelIplFromHeldTables)
    ->Arg(2000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
