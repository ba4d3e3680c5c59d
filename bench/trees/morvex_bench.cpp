// Whole morvex runs of both kinds in the three modes, output discarded.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// Returns the raw wait status, not the exit code: 0 means a normal exit with code 0, while an exit
// code of 1 reads as 256. A failed spawn leaves the initial -1, so it counts as a failure too.
int run_morvex(const std::vector<std::string> &args) {
  // The array borrows the characters of `args`, which must stay alive and unchanged until the
  // spawn call returns.
  std::vector<char *> argv{const_cast<char *>(MORVEX_PATH)};
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Applied in the child alone, so the benchmark's own report still reaches the terminal.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int status = -1;
  if (posix_spawn(&pid, MORVEX_PATH, &actions, nullptr, argv.data(), environ) == 0)
    waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

// Each iteration's wall time spans process creation, the full run and the wait for its exit.
void BM_Morvex(benchmark::State &state, std::vector<std::string> args) {
  for (auto _ : state) {
    if (run_morvex(args) != 0) state.SkipWithError("morvex failed");
  }
}

// The second argument only labels the case, reported as BM_Morvex/b_averages_N1000_r1000; the
// braced list becomes `args`.
BENCHMARK_CAPTURE(BM_Morvex, b_averages_N1000_r1000, {"b", "-N1000", "-r1000", "-s1"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Morvex, p_averages_N1000_r1000, {"p", "-N1000", "-r1000", "-s1"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Morvex, p_averages_N100000_r100, {"p", "-N100000", "-r100", "-s1"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Morvex, b_table_N1000_r1000, {"b", "-h", "-N1000", "-r1000", "-s1"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Morvex, p_table_N1000_r1000, {"p", "-h", "-N1000", "-r1000", "-s1"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Morvex, b_drawing_N10000, {"b", "-d", "-N10000", "-s1"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Morvex, p_drawing_N100000, {"p", "-d", "-N100000", "-s1"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
