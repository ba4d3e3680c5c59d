// gen_random_bst against its own shuffle (the n random draws no build can
// avoid) and against inserting the same shuffled keys one by one.
#include <stdint.h>

#include <vector>

#include <benchmark/benchmark.h>

#include "random15.h"
#include "vestrel-record.h"

namespace {

// The shuffle gen_random_bst starts with, on nodes of the same size.
void shuffle_only(std::vector<bst_node> &nodes) {
  const int n = (int)nodes.size();
  for (int i = 0; i < n; i++) nodes[i].key = i;
  for (int i = 0; i < n; i++) {
    const int j = random_index(n);
    const int key = nodes[i].key;
    nodes[i].key = nodes[j].key;
    nodes[j].key = key;
  }
}

void BM_Shuffle(benchmark::State &state) {
  std::vector<bst_node> nodes(state.range(0));
  srand(1);
  for (auto _ : state) {
    shuffle_only(nodes);
    benchmark::DoNotOptimize(nodes.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GenRandomBst(benchmark::State &state) {
  bst_record *t = init_bst((int)state.range(0));
  srand(1);
  for (auto _ : state) {
    gen_random_bst(t);
    benchmark::DoNotOptimize(get_bst_ipl(t));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  destroy_bst(t);
}

// The one-by-one insertion of a random permutation, shuffle excluded.
void BM_InsertShuffledKeys(benchmark::State &state) {
  const int n = (int)state.range(0);
  bst_record *t = init_bst(n);
  srand(1);
  gen_random_bst(t);
  std::vector<int> keys(n);
  for (int i = 0; i < n; i++) keys[i] = t->pool[i].key;
  for (auto _ : state) {
    insert_array(t, n, keys.data());
    benchmark::DoNotOptimize(get_bst_ipl(t));
  }
  state.SetItemsProcessed(state.iterations() * n);
  destroy_bst(t);
}

#define SIZES RangeMultiplier(10)->Range(100, 1000000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Shuffle)->SIZES;
BENCHMARK(BM_GenRandomBst)->SIZES;
BENCHMARK(BM_InsertShuffledKeys)->SIZES;

}  // namespace

BENCHMARK_MAIN();
