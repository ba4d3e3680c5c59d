/* morvex-uniform: the mean height, IPL and EPL of R exact random binary
 * trees of N nodes, uniform shapes (kind b) or search trees of uniform
 * random permutations (kind p), with morvex's output; with -h the tables
 * of heights and IPLs, with -T the run's exact tallies.
 *
 * The trees come from uniform-tree, walked on every core by uniform-run:
 * tree t of a seed is the same tree in every run and on any number of
 * threads, so the output depends only on the arguments (-j included
 * only in how soon it comes).  Memory: a fixed stack a thread, plus one
 * table entry per distinct value in table mode.  Every failure is one
 * Portuguese line on standard error and status 1 (Latin-1, shown as UTF-8
 * on a UTF-8 terminal: terminal-text.h); Ctrl-C (or SIGTERM)
 * stops the threads, erases the progress line and ends the program by that
 * signal, with nothing on standard output; once the results are being
 * written the signals end it as they end any program. */
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "morvex-texts.h"
#include "morvex-uniform-texts.h"
#include "memory-budget.h"
#include "progress.h"
#include "run-plan.h"
#include "uniform-options.h"
#include "uniform-output.h"
#include "uniform-run.h"

namespace {

using namespace morvex_uniform_text;

// Where the texts go: the results on standard output, the messages and the
// progress line on standard error.  Set once, first thing in main.
text_stream results_out{stdout, false}, messages_out{stderr, false};

[[noreturn]] void exit_with_message(const char *message) {
  put_text(messages_out, message);
  exit(1);
}

// The processors this process may run on.
int processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count < 1 ? 1 : count > kMaxThreads ? kMaxThreads : count;
}

uniform_settings read_settings(int argc, char **argv) {
  uniform_settings s = default_uniform_settings((int)time(nullptr), processors());
  switch (read_uniform_options(argc, argv, &s)) {
    case UNIFORM_OPTIONS_OK:
      return s;
    case UNIFORM_OPTIONS_USAGE:
      exit_with_message(kUsage);
    case UNIFORM_OPTIONS_NODES_RANGE:
      exit_with_message(kNodesRange);
    case UNIFORM_OPTIONS_THREADS_RANGE:
      exit_with_message(kThreadsRange);
    case UNIFORM_OPTIONS_FIRST_RANGE:
      exit_with_message(kFirstTreeRange);
  }
  exit_with_message(kUsage);
}

void check_output_written() {
  if (fflush(stdout) != 0 || ferror(stdout)) exit_with_message(morvex_text::kWriteError);
}

void print_settings(const uniform_settings &s) {
  printf(kSettings, s.kind, (unsigned long long)s.nodes, s.trees, s.seed,
         s.seed_given ? "option" : "clock", (unsigned long long)s.first_tree, s.threads,
         s.table ? "table" : "averages");
}

/* The parts of the plan, as run_plan counts them, but one when the last
 * part would start past the first tree -o takes (at T + R - R / P): the
 * one part is the run itself, which prints the bytes its parts would
 * merge into. */
int plan_part_count(const uniform_settings &s, run_plan::mode m) {
  const int parts = run_plan::part_count(s.plan_parts, s.trees, m);
  if (parts < 2) return parts;
  const uint64_t last_first = s.first_tree + (uint64_t)s.trees -
                              (uint64_t)run_plan::part_trees(s.trees, parts, parts - 1);
  return last_first > kMaxFirstTree ? 1 : parts;
}

/* -P: the plan of the run split into parts that take consecutive trees of
 * the one seed, for morvex-parallel; like -q, before any thread or memory
 * is taken, and winning over it.  The parts are not weighed: a part takes
 * what the run takes. */
void print_plan(const uniform_settings &s) {
  using run_plan::mode;
  const mode m = s.query ? mode::settings : s.table ? mode::table : mode::averages;
  run_plan::head h;
  h.parts = plan_part_count(s, m);
  h.kind = s.kind;
  h.nodes = (long long)s.nodes;
  h.mode = m;
  h.tally_output = s.tally_output;
  h.trees = s.trees;
  h.seed = s.seed;
  h.seed_given = s.seed_given;
  h.first_tree = s.first_tree;
  h.threads = s.threads;
  h.part_memory = 0;
  h.memory_at_hand = memory_at_hand_under("");
  run_plan::write_plan(stdout, h, run_plan::split::first_trees);
}

std::atomic<bool> stop_requested{false};
volatile sig_atomic_t stop_signal = 0;

void on_stop_signal(int signal_number) {
  stop_signal = signal_number;
  stop_requested.store(true);
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM};

// SIGINT and SIGTERM stop the run; a signal ignored by whoever started the
// program (nohup, a background job) stays ignored.
void catch_stop_signals() {
  for (int signal_number : kStopSignals) {
    struct sigaction old;
    if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
      continue;
    struct sigaction a = {};
    a.sa_handler = on_stop_signal;
    sigemptyset(&a.sa_mask);
    sigaction(signal_number, &a, nullptr);
  }
}

// Once the trees are counted the signals end the program at once again, as
// they do any program: caught while the results are written, they would
// break off a write (EINTR) and leave a hole in the output reported as a
// failed write.  An ignored one stays ignored.
void release_stop_signals() {
  for (int signal_number : kStopSignals) {
    struct sigaction old;
    if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == on_stop_signal)
      signal(signal_number, SIG_DFL);
  }
}

// Ends the program by the signal that stopped it, as if it had not been caught.
[[noreturn]] void end_by_stop_signal() {
  const int signal_number = stop_signal != 0 ? stop_signal : SIGINT;
  signal(signal_number, SIG_DFL);
  raise(signal_number);
  exit(128 + signal_number);
}

uniform_run::totals run(const uniform_settings &s) {
  std::atomic<int64_t> done{0};
  progress_line progress =
      start_progress(s.trees, isatty(STDERR_FILENO), messages_out, monotonic_seconds);
  uniform_run::request r;
  r.kind = s.kind;
  r.nodes = s.nodes;
  r.seed = (uint32_t)s.seed;
  r.first_tree = s.first_tree;
  r.trees = s.trees > 0 ? s.trees : 0;
  r.threads = s.threads;
  r.tables = s.table;
  r.stop = &stop_requested;
  r.trees_done = &done;
  if (progress.next_check >= 0)
    r.poll = [&progress, &done] { check_progress(&progress, (int)done.load()); };
  uniform_run::totals t;
  const uniform_run::status status = uniform_run::run_trees(r, &t);
  release_stop_signals();
  end_progress(progress);
  // A signal that came as the last trees ended stops the run all the same.
  if (status == uniform_run::RUN_STOPPED || stop_signal != 0) end_by_stop_signal();
  if (status == uniform_run::RUN_NO_MEMORY)
    exit_with_message(morvex_text::kAllocationError);
  return t;
}

}  // namespace

int main(int argc, char **argv) {
  results_out = text_stream_for(stdout);
  messages_out = text_stream_for(stderr);
  const uniform_settings s = read_settings(argc, argv);
  if (s.plan_parts != 0) {
    print_plan(s);
    check_output_written();
    return 0;
  }
  if (s.query) {
    print_settings(s);
    check_output_written();
    return 0;
  }
  catch_stop_signals();
  const uniform_run::totals t = run(s);
  if (s.tally_output) {
    const uniform_tally_head h{s.kind, s.nodes, s.trees, s.seed, s.first_tree, s.table};
    if (!write_uniform_tallies(stdout, h, t))
      exit_with_message(morvex_text::kExactSumOverflow);
  } else {
    print_uniform_results(results_out, t, s.trees, s.nodes, s.table);
  }
  check_output_written();
  return 0;
}
