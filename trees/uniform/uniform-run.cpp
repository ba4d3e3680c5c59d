/* The threads of uniform-run; see uniform-run.h.
 *
 * The engine's invariants:
 *   - engine::lock_ guards pool_ (the handed-away subtrees not yet taken),
 *     next_tree_ (the first whole tree not yet taken), busy_ (the parts
 *     taken and not yet finished) and finished_ (the threads that have left
 *     work).  wake_ is notified under it when a part enters the pool or the
 *     run is over, done_ when a thread leaves.
 *   - hungry_ (the threads waiting in take for a part) changes under lock_
 *     but is read without it, a relaxed load every kStepsBetweenLooks
 *     nodes, which also bounds how late a walker sees a stop; no_memory_ and
 *     the request's stop flag are read the same way.
 *   - A tree whose parts are spread has a spread_tree of its own: its lock
 *     guards its measures so far and `parts`, the parts handed away or kept
 *     and not yet finished.  A hand-away counts its part there before the
 *     part enters the pool, so `parts` reaches 0 only once, at the last
 *     part, whose walker counts the tree and deletes the record; after a stop
 *     the parts walked and those left in the pool give up their shares
 *     alike, so no record outlives the run.
 *   - Each thread's thread_totals are touched by that thread alone until
 *     every thread has been joined; run_trees then moves them into the
 *     run's totals.  Only their `entries`, the size of the thread's
 *     tables as it last published it, is read by the other threads, for
 *     their checks of memory.
 * The run is done when the pool is empty, every whole tree has been taken
 * and busy_ is 0, all seen at once under lock_: no part is left, and no
 * walker is left that could hand one away.  take then returns false to
 * every thread, as it does at once after a stop or a refused table. */
#include "uniform-run.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "memory-budget.h"
#include "uniform-tree.h"

namespace uniform_run {

namespace {

using uniform_tree::measures;
using uniform_tree::pending;

constexpr uint64_t kStepsBetweenLooks = 4096;

// What is handed away is larger than a streamed subtree, which its walker
// walks whole.
static_assert(uniform_tree::kStreamNodes < kShareNodes, "shared parts");

// What a table entry costs in a std::map: the node, its key and count, the
// allocator's header.  A table's memory is checked each time its entries
// double past kFirstCheck.
constexpr unsigned long long kEntryBytes = 96;
constexpr size_t kFirstCheck = 4096;

struct spread_tree {
  std::mutex lock;
  measures sum;
  int parts = 1;
};

struct part {
  uint64_t tree;  // its number within the run, 0 .. trees - 1
  pending at;
  spread_tree *shared;  // null: the whole tree is this part
};

struct thread_totals {
  totals t;
  size_t next_check = kFirstCheck;
  // The entries of t's tables, stored after each tree; read by every thread.
  std::atomic<size_t> entries{0};
};

class engine {
 public:
  engine(const request &r, const std::vector<thread_totals> &all) : r_(r), all_(all) {}
  ~engine();

  void work(thread_totals *mine);
  // Until `started` threads have left work, calling `poll` (if set) about
  // ten times a second.
  void wait_for_threads(int started, const std::function<void()> &poll);
  bool failed() const { return no_memory_.load(); }

 private:
  bool take(part *p);
  void walk(part p, thread_totals *mine);
  void hand_away(uniform_tree::walker *w, part *p);
  bool last_part(const part &p, const measures &m, measures *whole);
  void count_tree(const measures &m, thread_totals *mine);
  unsigned long long growth_before_next_checks() const;
  bool stopping() const {
    return (r_.stop != nullptr && r_.stop->load(std::memory_order_relaxed)) || failed();
  }

  const request &r_;
  const std::vector<thread_totals> &all_;  // every thread's, `entries` read alone
  std::mutex lock_;  // guards finished_, pool_, next_tree_ and busy_
  std::condition_variable wake_, done_;
  int finished_ = 0;            // threads that have left work
  std::deque<part> pool_;       // handed-away subtrees not yet taken
  int64_t next_tree_ = 0;       // the first whole tree not yet taken
  int busy_ = 0;                // parts taken and not yet finished
  std::atomic<int> hungry_{0};  // threads waiting in take; changed under lock_
  std::atomic<bool> no_memory_{false};
};

// The next part to walk, a handed-away subtree first; false when the run
// is over (nothing left and nobody walking, or a stop).
bool engine::take(part *p) {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    if (stopping()) return false;
    if (!pool_.empty()) {
      *p = pool_.front();
      pool_.pop_front();
      break;
    }
    if (next_tree_ < r_.trees) {
      *p = part{(uint64_t)next_tree_++, pending{0, r_.nodes, 0}, nullptr};
      break;
    }
    if (busy_ == 0) {
      wake_.notify_all();
      return false;
    }
    // The wait is bounded so that a stop is seen without a notification.
    hungry_++;
    wake_.wait_for(hold, std::chrono::milliseconds(50));
    hungry_--;
  }
  busy_++;
  return true;
}

void engine::hand_away(uniform_tree::walker *w, part *p) {
  pending given;
  if (w->largest_deferred() < kShareNodes || !w->hand_away(&given)) return;
  if (p->shared == nullptr) p->shared = new spread_tree;
  {
    std::lock_guard<std::mutex> hold(p->shared->lock);
    p->shared->parts++;
  }
  std::lock_guard<std::mutex> hold(lock_);
  pool_.push_back(part{p->tree, given, p->shared});
  wake_.notify_one();
}

// A stopped walk gives its part up unmeasured.
void engine::walk(part p, thread_totals *mine) {
  uniform_tree::walker w(r_.kind, {r_.seed, r_.first_tree + p.tree});
  w.start(p.at);
  bool stopped = false;
  while (!stopped && w.walk(kStepsBetweenLooks)) {
    stopped = stopping();
    if (!stopped && hungry_.load(std::memory_order_relaxed) > 0) hand_away(&w, &p);
  }
  measures whole;
  if (last_part(p, w.result(), &whole) && !stopped) count_tree(whole, mine);
  std::lock_guard<std::mutex> hold(lock_);
  busy_--;
  if (busy_ == 0) wake_.notify_all();
}

/* Adds the measures of part `p` to its tree's; true, with the whole tree's
 * measures in *whole, when it was the tree's last part.  The last part of
 * a spread tree deletes its record. */
bool engine::last_part(const part &p, const measures &m, measures *whole) {
  if (p.shared == nullptr) {
    *whole = m;
    return true;
  }
  bool last;
  {
    std::lock_guard<std::mutex> hold(p.shared->lock);
    spread_tree &s = *p.shared;
    if (m.height > s.sum.height) s.sum.height = m.height;
    s.sum.ipl += m.ipl;
    last = --s.parts == 0;
    *whole = s.sum;
  }
  if (last) delete p.shared;
  return last;
}

// The parts a stop left in the pool give up their shares of their trees,
// whose records go with the last.
engine::~engine() {
  measures unused;
  for (const part &p : pool_) last_part(p, measures{}, &unused);
}

// Adds `value` squared to *square_sum, or marks the overflow.
void add_square(unsigned __int128 value, unsigned __int128 *square_sum, bool *overflow) {
  unsigned __int128 square;
  *overflow |= __builtin_mul_overflow(value, value, &square) ||
               __builtin_add_overflow(*square_sum, square, square_sum);
}

/* What every thread's tables may take before each checks again: a thread
 * checks when its entries reach next_check, which is at most twice what
 * they were at its last check, or kFirstCheck before its first; so it
 * adds at most max(entries, kFirstCheck) entries before it checks.  The
 * sum over the threads is what they hold, however the trees fell to them:
 * weighing the asker's entries as every thread's would refuse a run where
 * one thread had drawn most of the trees. */
unsigned long long engine::growth_before_next_checks() const {
  unsigned long long entries = 0;
  for (const thread_totals &each : all_)
    entries += std::max(each.entries.load(std::memory_order_relaxed), kFirstCheck);
  return entries * kEntryBytes;
}

void engine::count_tree(const measures &m, thread_totals *mine) {
  totals &t = mine->t;
  t.height_sum += m.height;
  t.ipl_sum += m.ipl;
  add_square(m.height, &t.height_square_sum, &t.squares_overflow);
  add_square(m.ipl, &t.ipl_square_sum, &t.squares_overflow);
  if (r_.tables) {
    t.heights[m.height]++;
    t.ipls[m.ipl]++;
    const size_t entries = t.heights.size() + t.ipls.size();
    mine->entries.store(entries, std::memory_order_relaxed);
    if (entries >= mine->next_check) {
      mine->next_check *= 2;
      if (!memory_budget_allows(growth_before_next_checks())) no_memory_.store(true);
    }
  }
  if (r_.trees_done != nullptr) r_.trees_done->fetch_add(1, std::memory_order_relaxed);
}

void engine::work(thread_totals *mine) {
  try {
    part p;
    while (take(&p)) walk(p, mine);
  } catch (const std::bad_alloc &) {
    no_memory_.store(true);  // every thread sees it and stops
  }
  std::lock_guard<std::mutex> hold(lock_);
  finished_++;
  done_.notify_all();
}

void engine::wait_for_threads(int started, const std::function<void()> &poll) {
  std::unique_lock<std::mutex> hold(lock_);
  while (finished_ < started) {
    done_.wait_for(hold, std::chrono::milliseconds(100));
    if (poll) {
      hold.unlock();
      poll();
      hold.lock();
    }
  }
}

/* Moves the entries of *from into *to, leaving *from empty, without
 * taking memory: map::merge relinks the nodes of the values *to lacks, and
 * those it holds already add their counts and are freed.  So the tables of
 * every thread become the run's in the memory they already hold, which the
 * checks during the run weighed; a copy would double it unweighed. */
template <typename Key>
void move_table(std::map<Key, uint64_t> *from, std::map<Key, uint64_t> *to) {
  to->merge(*from);
  for (const auto &[value, count] : *from) to->find(value)->second += count;
  from->clear();
}

}  // namespace

status run_trees(const request &r, totals *out) {
  std::vector<thread_totals> each((size_t)r.threads);
  engine e(r, each);
  std::vector<std::thread> threads;
  try {
    for (int i = 0; i < r.threads; i++)
      threads.emplace_back([&e, &each, i] { e.work(&each[(size_t)i]); });
  } catch (const std::system_error &) {
    // Fewer threads draw the same trees.
  }
  if (threads.empty())
    e.work(&each[0]);
  else
    e.wait_for_threads((int)threads.size(), r.poll);
  for (std::thread &t : threads) t.join();
  if (e.failed()) return RUN_NO_MEMORY;
  if (r.stop != nullptr && r.stop->load()) return RUN_STOPPED;
  for (thread_totals &t : each) {
    out->height_sum += t.t.height_sum;
    out->ipl_sum += t.t.ipl_sum;
    out->squares_overflow |=
        t.t.squares_overflow ||
        __builtin_add_overflow(out->height_square_sum, t.t.height_square_sum,
                               &out->height_square_sum) ||
        __builtin_add_overflow(out->ipl_square_sum, t.t.ipl_square_sum,
                               &out->ipl_square_sum);
    move_table(&t.t.heights, &out->heights);
    move_table(&t.t.ipls, &out->ipls);
  }
  return RUN_DONE;
}

}  // namespace uniform_run
