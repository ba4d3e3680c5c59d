// The merge of many one-tree records with tables, as morvex-parallel's
// parts or a sweep's leave them: the records are written to a file once,
// and each iteration reads, checks and adds them all up.  Their IPLs are
// scattered, so the merged IPL table grows by a row a record.
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "tallies.h"
#include "tally-merge.h"

namespace {

std::string records_file(int records) {
  const uint64_t nodes = 1 << 20;
  const uint64_t height = 40;
  const ipl_bounds b = ipl_bounds_of_height(nodes, height);
  char path[] = "/tmp/tally-merge-bench.XXXXXX";
  const int fd = mkstemp(path);
  FILE *out = fdopen(fd, "w");
  for (int i = 0; i < records; i++) {
    run_tallies t;
    t.kind = tally_kind::uniform_b;
    t.nodes = nodes;
    t.trees = 1;
    t.seed = i;
    const int64_t ipl = (int64_t)(b.least + (unsigned __int128)i);
    t.height_sum = (int64_t)height;
    t.ipl_sum = ipl;
    t.height_square_sum = (unsigned __int128)height * height;
    t.ipl_square_sum = (unsigned __int128)ipl * ipl;
    t.tables = true;
    t.heights = {{(int64_t)height, 1}};
    t.ipls = {{ipl, 1}};
    write_tallies(out, t);
  }
  fclose(out);
  return path;
}

void BM_MergeOneTreeRecords(benchmark::State &state) {
  const std::string path = records_file((int)state.range(0));
  for (auto _ : state) {
    merged_tallies m;
    std::string why;
    if (!merge_tally_inputs({path}, &m, &why)) state.SkipWithError(why.c_str());
    benchmark::DoNotOptimize(m.ipls.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  remove(path.c_str());
}
BENCHMARK(BM_MergeOneTreeRecords)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
