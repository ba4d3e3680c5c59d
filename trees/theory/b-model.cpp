// see b-model.h.  Only this file holds the count of the 32768 draws at or
// below a table entry, as bin-tree counts them, and the turning of up to
// four tables' entries into splits at once, one vector lane each.
#include "b-model.h"

#include <math.h>

#include <new>

#include "memory-budget.h"
#include "split-entries.h"

namespace theory_parts {

namespace {

constexpr int kDraws = 32768;

std::vector<double> square_roots(int n) {
  std::vector<double> roots(n + 1);
  for (int m = 0; m <= n; m++) roots[m] = sqrt((double)m);
  return roots;
}

/* The number m of r in 0..32767 with r / 32767.0 <= t, for t in [0, 1):
 * floor(t * 32767.0) + 1, as bin-tree counts its tables.  The product is
 * rounded monotonically in t, and each quotient q = r / 32767.0 times
 * 32767.0 rounds back to r while the double below q gives less, so
 * q_(m-1) <= t < q_m puts the product in [m - 1, m) (bin-tree's tests
 * check every r; this module's check its splits against the sampler's). */
inline int draws_at_most(double t) {
  return (int)(t * 32767.0) + 1;
}

typedef int count_pair __attribute__((vector_size(8)));

inline count_pair draws_at_most(split_entries::entry_pair t) {
  return __builtin_convertvector(t * 32767.0, count_pair) + 1;
}

/* The splits of up to four tables from their entries, one lane each,
 * handed to sink(lane, left, probability) in increasing left: split k has
 * m_k - m_(k-1) of the 32768 draws, m_k counted from entry k.  The entries
 * of a table's middle differ by less than one draw's step, so most leave
 * the counts as they were: four of them cost one product and two
 * comparisons of vectors. */
template <class Sink>
class split_counter {
 public:
  explicit split_counter(Sink &sink) : sink_(sink) {}

  // Entry k of lanes 0..3: low holds lanes 0 and 1, high lanes 2 and 3.
  void entries(int k, split_entries::entry_pair low, split_entries::entry_pair high) {
    const count_pair low_counts = draws_at_most(low), high_counts = draws_at_most(high);
    const count_pair moved = (low_counts != counts_[0]) | (high_counts != counts_[1]);
    if (moved[0] | moved[1]) {
      counted(0, k, low_counts[0]);
      counted(1, k, low_counts[1]);
      counted(2, k, high_counts[0]);
      counted(3, k, high_counts[1]);
    }
  }

  void entry(int lane, int k, double t) { counted(lane, k, draws_at_most(t)); }

  // The last split, left size - 1, takes the draws no entry holds.
  void finish(int lane, int size) { counted(lane, size - 1, kDraws); }

 private:
  void counted(int lane, int k, int at_most) {
    int &below = counts_[lane / 2][lane % 2];
    if (at_most == below) return;
    sink_(lane, k, (at_most - below) * (1.0 / kDraws));
    below = at_most;
  }

  Sink &sink_;
  count_pair counts_[2] = {};  // m_(k-1) of lanes 0 and 1, of lanes 2 and 3
};

// The splits of `count` sizes from `size` on, as b_model_splits_of_sizes
// says, to a sink.
template <class Sink>
void visit_splits_of_sizes(int size, int count, const double *roots, Sink &sink) {
  split_counter<Sink> counter(sink);
  if (count == 1) {
    split_entries::visit_entries(
        size, [roots](int m) { return roots[m]; },
        [&counter](int k, double t) {
          counter.entry(0, k, t);
          return true;
        });
  } else {
    // Four tables at once (split-entries.h): the same doubles as one at a time.
    split_entries::visit_group(
        size, roots,
        [&counter](int k, split_entries::entry_pair low, split_entries::entry_pair high) {
          counter.entries(k, low, high);
        },
        [&counter, size](int larger, int k, double t) {
          counter.entry(larger - size, k, t);
        });
  }
  for (int i = 0; i < count; i++) counter.finish(i, size + i);
}

/* Sums for the IPL's moments of the sizes from..from+3, made while their
 * splits are: IPL = IPL(left) + IPL(right) + size - 1, the two sides
 * independent given the split, so E[IPL] sums p g and E[IPL^2] sums
 * p (Var(left) + Var(right) + g^2), g = E[IPL(left)] + E[IPL(right)] + size - 1.
 * A split of the sizes after the first reaching one of the group's own
 * sizes waits until that size is done (at most 2 a lane before it). */
class moment_sums {
 public:
  moment_sums(int from, std::vector<long double> &mean,
              std::vector<long double> &variance)
      : from_(from), mean_(mean), variance_(variance) {}

  void operator()(int lane, int left, double p) {
    const int m = from_ + lane - 1, right = m - left;
    if (left >= from_ || right >= from_)
      waiting_[lane][waits_[lane]++] = {left, p};
    else
      add(lane, left, right, p);
  }

  // The group's sizes in increasing order, each one's waiting splits added.
  void finish(int count) {
    for (int lane = 0; lane < count; lane++) {
      const int m = from_ + lane - 1;
      for (int w = 0; w < waits_[lane]; w++)
        add(lane, waiting_[lane][w].left, m - waiting_[lane][w].left,
            waiting_[lane][w].probability);
      mean_[m + 1] = first_[lane];
      variance_[m + 1] = second_[lane] - first_[lane] * first_[lane];
    }
  }

 private:
  void add(int lane, int left, int right, double p) {
    const long double given = mean_[left] + mean_[right] + (from_ + lane - 1);
    first_[lane] += p * given;
    second_[lane] += p * (variance_[left] + variance_[right] + given * given);
  }

  int from_;
  std::vector<long double> &mean_, &variance_;
  long double first_[split_entries::kGroupSize] = {},
              second_[split_entries::kGroupSize] = {};
  split_entry waiting_[split_entries::kGroupSize][2 * split_entries::kGroupSize];
  int waits_[split_entries::kGroupSize] = {};
};

}  // namespace

int b_model_sizes_made_together(int size, int n) {
  const int group = split_entries::kGroupSize;
  return size + group - 1 <= n && size + group - 1 < split_entries::kGroupSizeLimit
             ? group
             : 1;
}

void b_model_splits_of_sizes(int size, int count, const double *roots,
                             std::vector<split_entry> *out) {
  for (int i = 0; i < split_entries::kGroupSize; i++) out[i].clear();
  const auto keep = [out](int lane, int left, double p) {
    out[lane].push_back({left, p});
  };
  visit_splits_of_sizes(size, count, roots, keep);
}

unsigned long long b_model_split_entries(int n) {
  // At most min(size, 1700) entries a size: no size has more (1664 at 10^6
  // and at 10^7, 1660 at 10^5).
  unsigned long long entries = 0;
  for (long long size = 2; size <= n; size++) entries += size < 1700 ? size : 1700;
  return entries;
}

unsigned long long b_model_split_bytes(int n) {
  // The entries, the sizes' first entries and the square roots.
  return b_model_split_entries(n) * sizeof(split_entry) + 16ULL * (n + 2);
}

bool b_model_splits(int n, split_model *model) {
  if (!memory_budget_allows(b_model_split_bytes(n))) return false;
  try {
    const std::vector<double> roots = square_roots(n);
    start_split_model(model);
    // Room for the most entries there can be, so that the vectors never
    // grow by copying, which would hold the old entries and the new at
    // once; the pages of the room not filled are never taken.
    model->entries.reserve(b_model_split_entries(n));
    model->first.reserve((size_t)n + 2);
    std::vector<split_entry> splits[split_entries::kGroupSize];
    for (int size = 2; size <= n;) {
      const int count = b_model_sizes_made_together(size, n);
      b_model_splits_of_sizes(size, count, roots.data(), splits);
      for (int i = 0; i < count; i++) add_split_size(model, splits[i]);
      size += count;
    }
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

bool b_model_ipl(int n, ipl_moments *out) {
  if (!memory_budget_allows(40ULL * (n + 1))) return false;
  try {
    const std::vector<double> roots = square_roots(n);
    // E[IPL^2] less the square of the mean loses about one of the long
    // double's 19 digits (the mean's square is about 16 times the variance).
    std::vector<long double> mean(n + 1, 0.0L), variance(n + 1, 0.0L);
    for (int from = 2; from <= n;) {
      const int count = b_model_sizes_made_together(from, n);
      moment_sums sums(from, mean, variance);
      visit_splits_of_sizes(from, count, roots.data(), sums);
      sums.finish(count);
      from += count;
    }
    *out = {mean[n], variance[n]};
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

}  // namespace theory_parts
