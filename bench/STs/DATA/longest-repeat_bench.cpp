// The longest-repeat search against the suffix sorting it is built on.
//
// Five inputs made here, at 5 MB and 50 MB: random bytes, random text over 4
// and over 26 letters, one random 26-letter block written twice, one byte
// repeated.  For each, the whole search (find_longest_repeat, no I/O: on
// every processor, by fingerprints) and the suffix array alone: its array allocated and
// filled by divsufsort, as any program that builds one does.  Every large block is mapped
// fresh from the kernel (M_MMAP_THRESHOLD fixed), as in a run of filmaro, so both pay the
// first touch of their memory; otherwise malloc's adaptive threshold would recycle the
// yardstick's single array and not the search's two.  After the runs a summary checks the
// targets: repetitive inputs within 1.5 times random 26-letter text, 50 MB within 12
// times 5 MB, the search within 2.5 times its suffix sort. Then the fingerprint search on
// 1, 2, 4, 8 and 15 threads (as many as there are processors) on the 4-letter text and
// the block written twice, at 50 MB.
#include <stdint.h>
#include <stdio.h>
#include <malloc.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <divsufsort.h>

#include "longest-repeat.h"
#include "random15.h"

namespace {

const char *const kKinds[] = {"random-bytes", "letters-4", "letters-26", "block-twice",
                              "one-byte"};
const int kKindCount = 5;
const size_t kMegabyte = 1000000;
const int kSizesMb[] = {5, 50};

std::string make_input(int kind, size_t size) {
  srand(1000 + kind);
  std::string text(size, 'a');
  switch (kind) {
    case 0:
      for (char &c : text) c = (char)(random15() & 0xff);
      break;
    case 1:
      for (char &c : text) c = "acgt"[random15() % 4];
      break;
    case 2:
    case 3:
      for (char &c : text) c = (char)('a' + random15() % 26);
      if (kind == 3) text.replace(size / 2, size - size / 2, text, 0, size - size / 2);
      break;
    default:
      break;  // one byte repeated: already all 'a'
  }
  return text;
}

// Inputs are made once and shared by both measurements of a kind and size.
const std::string &input(int kind, size_t size) {
  static std::map<std::pair<int, size_t>, std::string> made;
  std::string &text = made[{kind, size}];
  if (text.empty()) text = make_input(kind, size);
  return text;
}

void search(benchmark::State &state, int kind, size_t size) {
  const std::string &text = input(kind, size);
  size_t start = 0, length = 0;
  for (auto _ : state) {
    const int rc = find_longest_repeat((const unsigned char *)text.data(), text.size(),
                                       &start, &length);
    if (rc != LONGEST_REPEAT_OK) {
      state.SkipWithError("the search failed");
      return;
    }
    benchmark::DoNotOptimize(start);
  }
  state.counters["repeat_length"] = (double)length;
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)size);
}

// The fingerprint search on a given number of threads, for its scaling.
void threaded(benchmark::State &state, int kind, size_t size, unsigned threads) {
  const std::string &text = input(kind, size);
  size_t start = 0, length = 0;
  for (auto _ : state) {
    const int rc = find_longest_repeat_threads((const unsigned char *)text.data(),
                                               text.size(), threads, &start, &length);
    if (rc != LONGEST_REPEAT_OK) {
      state.SkipWithError("the search failed");
      return;
    }
    benchmark::DoNotOptimize(start);
  }
  state.counters["repeat_length"] = (double)length;
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)size);
}

void suffix_array(benchmark::State &state, int kind, size_t size) {
  const std::string &text = input(kind, size);
  for (auto _ : state) {
    saidx_t *sa = (saidx_t *)malloc(size * sizeof(saidx_t));
    const bool sorted = sa != nullptr && divsufsort((const sauchar_t *)text.data(), sa,
                                                    (saidx_t)size) == 0;
    benchmark::DoNotOptimize(sa);
    benchmark::ClobberMemory();
    free(sa);
    if (!sorted) {
      state.SkipWithError("divsufsort failed");
      return;
    }
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)size);
}

std::string name_of(const char *what, int kind, int mb) {
  return std::string(what) + "/" + kKinds[kind] + "/" + std::to_string(mb) + "MB";
}

// Console output as usual, and every run's time kept for the summary.
class summary_reporter : public benchmark::ConsoleReporter {
 public:
  summary_reporter() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.error_occurred) continue;
      // The registered name, without the "/iterations:..." that follows it.
      const std::string name = run.benchmark_name();
      seconds_[name.substr(0, name.find("/iterations"))] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void print_targets() const {
    printf("\nTargets (ratios of real time):\n");
    for (int mb : kSizesMb) {
      for (int kind : {3, 4})
        check(name_of("search", kind, mb), name_of("search", 2, mb), 1.5);
    }
    for (int kind = 0; kind < kKindCount; kind++)
      check(name_of("search", kind, 50), name_of("search", kind, 5), 12.0);
    for (int mb : kSizesMb)
      for (int kind = 0; kind < kKindCount; kind++)
        check(name_of("search", kind, mb), name_of("suffix-array", kind, mb), 2.5);
  }

 private:
  void check(const std::string &measured, const std::string &against,
             double limit) const {
    const auto a = seconds_.find(measured), b = seconds_.find(against);
    if (a == seconds_.end() || b == seconds_.end()) return;  // filtered out
    const double ratio = a->second / b->second;
    printf("  %-28s / %-28s %6.2f  (at most %.1f) %s\n", measured.c_str(),
           against.c_str(), ratio, limit, ratio <= limit ? "ok" : "MISSED");
  }

  std::map<std::string, double> seconds_;  // real time per run, by name
};

}  // namespace

int main(int argc, char **argv) {
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  for (int mb : kSizesMb) {
    for (int kind = 0; kind < kKindCount; kind++) {
      const size_t size = (size_t)mb * kMegabyte;
      // Seconds per run at 50 MB: a handful of iterations is all the noise allows.
      const int iterations = mb >= 50 ? 2 : 5;
      benchmark::RegisterBenchmark(name_of("search", kind, mb).c_str(), search, kind,
                                   size)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(iterations);
      benchmark::RegisterBenchmark(name_of("suffix-array", kind, mb).c_str(),
                                   suffix_array, kind, size)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(iterations);
    }
  }
  // The threaded search from one thread to every processor, at 50 MB.
  const unsigned processors = std::thread::hardware_concurrency();
  for (int kind : {1, 3}) {
    for (unsigned threads : {1u, 2u, 4u, 8u, 15u}) {
      if (threads > processors && threads != 1) continue;
      const std::string name = std::string("threads-") + std::to_string(threads) + "/" +
                               kKinds[kind] + "/50MB";
      benchmark::RegisterBenchmark(name.c_str(), threaded, kind, 50 * kMegabyte, threads)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(2);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  summary_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_targets();
  benchmark::Shutdown();
  return 0;
}
