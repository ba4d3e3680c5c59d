// see height-levels.h.  Only this file holds the FFT workspace (FFTW plans
// for lengths of 8, 10, 12 or 14 times a power of 2, made only once more
// memory than the planner takes could be had), the level steps of the height
// tails (by convolution for uniform permutations and shapes, term by term
// for a split model), and the thresholds below which a tail counts as 0.
#include "height-levels.h"

#include <fftw3.h>
#include <malloc.h>
#include <math.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "closed-forms.h"
#include "memory-budget.h"

namespace theory_parts {

namespace {

// Tails below this share of the level's tail at n are taken as 0 at the
// small sizes (FFT levels; no tail of a level exceeds its tail at n).  The
// dropped terms all err the same way, so the share must be well below the
// convolution's rounding: 1e-15 moves the sd at 10^6 keys by 1.5e-11 of
// itself, 1e-18 by 2e-14.
constexpr double kNegligibleTail = 1e-18;
// The same for the term-by-term levels, which round each tail to its own
// scale.
constexpr double kNegligibleSplitTail = 1e-30;
// The rest of the tails may move the mean and the variance by this share.
constexpr long double kNegligibleRest = 1e-16L;
// Uniform permutations: the output sizes of one convolution span at most
// this ratio.
constexpr int kBlockRatio = 4;
// Uniform shapes: the first terms of the split weights added directly.
constexpr int kDirectHead = 16;
/* FFTW's plans of a length L (a forward and a backward real transform,
 * FFTW_ESTIMATE) hold tables of at most kPlanBytesPerPoint bytes a point
 * and kPlanFixedBytes besides, the planner's own scratch while it plans
 * included (measured with FFTW 3.3: 9 to 19.5 bytes a point from 10^5
 * points on, some 400 KB in all at the shortest lengths).  Every figure of
 * a plan's memory below is derived from these two. */
constexpr size_t kPlanBytesPerPoint = 20;
constexpr size_t kPlanFixedBytes = size_t{1} << 20;
// The lengths whose plans are kept add up to at most kPlannedPoints times
// the longest asked so far.
constexpr double kPlannedPoints = 1.5;

unsigned long long plan_bytes(long long length) {
  return kPlanBytesPerPoint * (unsigned long long)length + kPlanFixedBytes;
}

/* Circular convolutions of length L by FFTW, on one or two buffers of
 * real numbers that are transformed in place.  L is one of 8, 10, 12, 14
 * times a power of 2, so that the few lengths used are planned once each. */
class fft_workspace {
 public:
  ~fft_workspace() {
    for (const plan_pair &p : plans_) {
      fftw_destroy_plan(p.forward);
      fftw_destroy_plan(p.backward);
    }
    fftw_free(x_);
    fftw_free(y_);
  }

  /* The buffers for lengths up to `longest`, one or two of them, filled
   * with zeros at once: their pages are then in the memory group's usage
   * that the checks before each plan read, rather than taken unweighed
   * later as longer convolutions reach them. */
  bool reserve(int longest, bool two) {
    const size_t doubles = 2 * ((size_t)longest / 2 + 1);
    x_ = fftw_alloc_real(doubles);
    if (two) y_ = fftw_alloc_real(doubles);
    if (x_ == nullptr || (two && y_ == nullptr)) return false;
    memset(x_, 0, doubles * sizeof(double));
    if (two) memset(y_, 0, doubles * sizeof(double));
    return true;
  }

  double *x() { return x_; }
  double *y() { return y_; }

  // x becomes x (*) x, its first L entries read.
  bool square(int length) {
    const plan_pair *p = plans_for(length);
    if (p == nullptr) return false;
    fftw_complex *X = (fftw_complex *)x_;
    fftw_execute_dft_r2c(p->forward, x_, X);
    const double scale = 1.0 / length;
    for (int f = 0; f <= length / 2; f++) {
      const double re = X[f][0], im = X[f][1];
      X[f][0] = (re * re - im * im) * scale;
      X[f][1] = 2 * re * im * scale;
    }
    fftw_execute_dft_c2r(p->backward, X, x_);
    return true;
  }

  // x becomes x (*) y, the first L entries of both read; y is spent.
  bool multiply(int length) {
    const plan_pair *p = plans_for(length);
    if (p == nullptr) return false;
    fftw_complex *X = (fftw_complex *)x_, *Y = (fftw_complex *)y_;
    fftw_execute_dft_r2c(p->forward, x_, X);
    fftw_execute_dft_r2c(p->forward, y_, Y);
    const double scale = 1.0 / length;
    for (int f = 0; f <= length / 2; f++) {
      const double re = X[f][0] * Y[f][0] - X[f][1] * Y[f][1];
      const double im = X[f][0] * Y[f][1] + X[f][1] * Y[f][0];
      X[f][0] = re * scale;
      X[f][1] = im * scale;
    }
    fftw_execute_dft_c2r(p->backward, X, x_);
    return true;
  }

 private:
  struct plan_pair {
    int length;
    long long last_use;
    fftw_plan forward, backward;
  };

  /* The plans of a length, made on first use.  Plans hold tables of up to
   * plan_bytes(length), so those not used the longest are dropped once the
   * lengths held pass kPlannedPoints times the longest asked so far; a
   * level's lengths stay the same over many levels and only shrink.  FFTW's
   * planner cannot fail cleanly when memory runs out (it aborts, or the
   * pages it fills get the process killed), so before it plans, its tables
   * are weighed against the memory at hand as it is then, the plans
   * already held counted in it, and twice their bytes are asked of the
   * heap and given back, which an address-space limit refuses before the
   * planner's own requests would. */
  const plan_pair *plans_for(int length) {
    use_++;
    for (plan_pair &p : plans_)
      if (p.length == length) {
        p.last_use = use_;
        return &p;
      }
    longest_ = std::max(longest_, length);
    bool dropped = false;
    for (long long held = held_points() + length; held > kPlannedPoints * longest_;) {
      auto oldest = std::min_element(
          plans_.begin(), plans_.end(),
          [](const plan_pair &a, const plan_pair &b) { return a.last_use < b.last_use; });
      held -= oldest->length;
      fftw_destroy_plan(oldest->forward);
      fftw_destroy_plan(oldest->backward);
      plans_.erase(oldest);
      dropped = true;
    }
    // The heap keeps the pages of the tables dropped, which the memory at
    // hand would count as taken: they go back first.
    if (dropped) malloc_trim(0);
    if (!memory_budget_allows_further(plan_bytes(length))) return nullptr;
    void *room = malloc(2 * plan_bytes(length));
    if (room == nullptr) return nullptr;
    free(room);
    fftw_complex *X = (fftw_complex *)x_;
    plan_pair p{length, use_, fftw_plan_dft_r2c_1d(length, x_, X, FFTW_ESTIMATE),
                fftw_plan_dft_c2r_1d(length, X, x_, FFTW_ESTIMATE)};
    if (p.forward == nullptr || p.backward == nullptr) return nullptr;
    plans_.push_back(p);
    return &plans_.back();
  }

  long long held_points() const {
    long long points = 0;
    for (const plan_pair &p : plans_) points += p.length;
    return points;
  }

  double *x_ = nullptr, *y_ = nullptr;
  std::vector<plan_pair> plans_;
  long long use_ = 0;
  int longest_ = 0;
};

// The smallest length of the ladder 8, 10, 12, 14, 16, 20, ... >= needed.
long long fft_length(long long needed) {
  for (long long power = 1;; power *= 2)
    for (long long step : {8, 10, 12, 14})
      if (step * power >= needed) return step * power;
}

// 2^e - 1, the most nodes of height e, capped at `cap`.
int most_nodes_of_height(int e, int cap) {
  return e >= 31 ? cap : (int)std::min<long long>(cap, (1LL << e) - 1);
}

/* The sizes a level must compute, from the level before (T_k, all sizes
 * 0..n): sizes s in (first, top] are worked out; s <= first have tail 0 at
 * level k + 1 and s > top tail 1.  lo: the first size whose tail is not
 * negligible; every size from hi on has tail 1. */
struct level_sizes {
  int lo, hi, first, top;
};

class level_bounds {
 public:
  level_bounds(int n, double negligible) : n_(n), negligible_(negligible), top_(n) {}

  level_sizes next(const std::vector<double> &tail, int k) {
    lo_ = std::max(lo_, k + 1);
    const double negligible = negligible_ * tail[n_];
    while (lo_ <= n_ && tail[lo_] < negligible) lo_++;
    // Every size above the last level's top has tail 1.
    int hi = top_ + 1;
    while (hi > 0 && tail[hi - 1] == 1.0) hi--;
    level_sizes s;
    s.lo = lo_;
    s.hi = hi;
    s.top = std::min(most_nodes_of_height(k + 1, n_),
                     (int)std::min<long long>(n_, 2LL * hi - 1));
    s.first = std::min(std::max(k + 1, lo_), s.top);
    top_ = s.top;
    return s;
  }

 private:
  int n_;
  double negligible_;
  int lo_ = 0, top_;
};

// Tails of level k + 1 at or below `first` (and above level k's zeros) are 0.
void clear_below(std::vector<double> &tail, int k, int first) {
  for (int s = k + 1; s <= first; s++) tail[s] = 0.0;
}

double clamped(double v) {
  return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v;
}

/* Whether the tails at n from level k on can still matter: tail the newest,
 * previous the one before.  The tails decrease geometrically at a ratio that
 * does not grow from one level to the next, so the rest is at most
 * tail r / (1 - r), and its part in the second moment at most that times
 * 2k + 1 + 2 / (1 - r); both, ten times over, must be below
 * kNegligibleRest of the mean and of the variance summed so far. */
class rest_of_tails {
 public:
  bool negligible(int k, double tail, double previous) {
    sum_ += tail;
    weighted_ += (2.0L * k + 1) * tail;
    if (tail == 0.0) return true;
    const long double r = (long double)tail / previous;
    if (!(r < 0.999L)) return false;
    const long double rest = 10 * tail * r / (1 - r);
    const long double variance = weighted_ - sum_ * sum_;
    return rest <= kNegligibleRest * sum_ &&
           rest * (2.0L * k + 1 + 2 / (1 - r)) <= kNegligibleRest * variance;
  }

 private:
  long double sum_ = 1, weighted_ = 1;  // level 0: T_0(n) = 1
};

/* Runs `level(tail, k)` for k = 0, 1, ... (it turns T_k into T_{k+1} in
 * place) until the rest no longer counts, collecting T_k(n). */
template <class Level>
bool run_levels(int n, std::vector<double> &tails_of_all, std::vector<double> *tail,
                Level &level) {
  tail->assign(1, 1.0);
  rest_of_tails rest;
  for (int k = 0; k < n; k++) {
    if (!level(tails_of_all, k)) return false;
    const double t = tails_of_all[n];
    tail->push_back(t);
    if (rest.negligible(k + 1, t, (*tail)[k])) break;
  }
  return true;
}

// Level k to k + 1 of uniform permutations: T(s) = (2 S(m) - Q(m)) / s with
// S the prefix sums of T_k and Q its self-convolution.
class permutation_levels {
 public:
  explicit permutation_levels(int n) : n_(n), bounds_(n, kNegligibleTail) {}

  bool prepare() {
    prefix_.resize(n_ + 1);
    return fft_.reserve((int)fft_length(2LL * n_), false);
  }

  bool operator()(std::vector<double> &t, int k) {
    const level_sizes s = bounds_.next(t, k);
    long double sum = 0;
    for (int j = s.lo; j < s.top; j++) prefix_[j] = sum += t[j];
    for (int high = s.top - 1; high >= s.first;) {
      const int low = std::max(s.first, high / kBlockRatio + 1);
      if (!block(t, s.lo, low, high)) return false;
      high = low - 1;
    }
    clear_below(t, k, s.first);
    return true;
  }

 private:
  /* The sizes m + 1 for m in [low, high], from T_k(j), j in [lo, high - lo],
   * all read (with the prefix sums, made before any block) before a tail is
   * written; the blocks below read only sizes up to low - 1 - lo. */
  bool block(std::vector<double> &t, int lo, int low, int high) {
    const int width = high - 2 * lo + 1;  // T_j for j in [lo, high - lo]
    int length = 0;
    if (width > 0) {
      length = (int)fft_length(2LL * width - 1);
      double *x = fft_.x();
      for (int i = 0; i < width; i++) x[i] = t[lo + i];
      std::fill(x + width, x + length, 0.0);
      if (!fft_.square(length)) return false;
    }
    const double *square = fft_.x();
    for (int m = high; m >= low; m--) {
      const double self = m >= 2 * lo ? square[m - 2 * lo] : 0.0;
      t[m + 1] = clamped((double)(2 * prefix_[m] - self) / (m + 1));
    }
    return true;
  }

  int n_;
  level_bounds bounds_;
  std::vector<long double> prefix_;
  fft_workspace fft_;
};

// Level k to k + 1 of uniform shapes: T(s) = sum_j a_j b_{m-j} / (4 c_s),
// a_j = c_j T_k(j), b_i = c_i (2 - T_k(i)).
class shape_levels {
 public:
  explicit shape_levels(int n) : n_(n), bounds_(n, kNegligibleTail) {}

  bool prepare() {
    weight_.resize(n_ + 1);
    scaled_.resize(n_ + 1);
    for (int j = 0; j <= n_; j++)
      weight_[j] = (double)(1.0L / ((j + 1) * central_binomial_ratio(j)));
    return fft_.reserve((int)fft_length(2LL * n_), true);
  }

  bool operator()(std::vector<double> &t, int k) {
    const level_sizes s = bounds_.next(t, k);
    const int width = s.top - s.lo;  // a' and b on [0, width)
    if (width > 0 && s.first < s.top) {
      const int length = (int)fft_length(2LL * width - 1);
      double *x = fft_.x(), *y = fft_.y();
      double head[kDirectHead];
      for (int i = 0; i < width; i++) {
        x[i] = scaled_[i] = weight_[s.lo + i] * t[s.lo + i];
        const double b = weight_[i] * (2.0 - t[i]);
        if (i < kDirectHead)
          head[i] = b, y[i] = 0.0;
        else
          y[i] = b;
      }
      std::fill(x + width, x + length, 0.0);
      std::fill(y + width, y + length, 0.0);
      if (!fft_.multiply(length)) return false;
      add_head(x, head, width);
      for (int m = s.first; m < s.top; m++)
        t[m + 1] = clamped(x[m - s.lo] / (4 * weight_[m + 1]));
    }
    clear_below(t, k, s.first);
    return true;
  }

 private:
  /* x[t] = C(lo + t) less the head's terms b_i a_{lo+t-i}, i < kDirectHead:
   * adds them, in increasing i, two outputs at a time. */
  void add_head(double *x, const double *head, int width) const {
    typedef double double_pair __attribute__((vector_size(16)));
    const double *a = scaled_.data();
    int t = 0;
    for (; t < kDirectHead && t < width; t++)  // the outputs with fewer terms
      for (int i = 0; i <= t; i++) x[t] += head[i] * a[t - i];
    for (; t + 2 <= width; t += 2) {
      double_pair sum, in;
      memcpy(&sum, x + t, sizeof sum);
      for (int i = 0; i < kDirectHead; i++) {
        const double_pair h = {head[i], head[i]};
        memcpy(&in, a + t - i, sizeof in);
        sum += h * in;
      }
      memcpy(x + t, &sum, sizeof sum);
    }
    for (; t < width; t++)
      for (int i = 0; i < kDirectHead; i++) x[t] += head[i] * a[t - i];
  }

  int n_;
  level_bounds bounds_;
  std::vector<double> weight_;  // c_j = C_j / 4^j
  std::vector<double> scaled_;  // a_{lo+i}, the level's a' kept for the head
  fft_workspace fft_;
};

// Level k to k + 1 of a split model, term by term.
class split_levels {
 public:
  split_levels(const split_model &model, int n)
      : model_(model), bounds_(n, kNegligibleSplitTail) {}

  /* A level streams every split of the sizes it works out, so each split
   * is kept in 8 bytes when its probability is a float exactly (those of
   * kind b are multiples of 1/32768): half the memory read. */
  bool prepare(int n) {
    const size_t end = model_.first[n + 1];
    for (size_t e = 0; e < end; e++)
      if ((double)(float)model_.entries[e].probability != model_.entries[e].probability)
        return true;
    packed_.resize(end);
    for (size_t e = 0; e < end; e++)
      packed_[e] = {model_.entries[e].left, (float)model_.entries[e].probability};
    return true;
  }

  bool operator()(std::vector<double> &t, int k) {
    const level_sizes s = bounds_.next(t, k);
    // Downwards, so that the tails read (below s) are still level k's.
    for (int size = s.top; size > s.first; size--) {
      const size_t from = model_.first[size], to = model_.first[size + 1];
      t[size] = clamped(
          packed_.empty()
              ? tail_of(t, size, model_.entries.data() + from, model_.entries.data() + to)
              : tail_of(t, size, packed_.data() + from, packed_.data() + to));
    }
    clear_below(t, k, s.first);
    return true;
  }

 private:
  struct packed_split {
    int left;
    float probability;
  };

  // The sum over the splits of w (T(left) + T(right) - T(left) T(right)),
  // every part >= 0, in four partial sums that do not wait on each other.
  template <class Split>
  static double tail_of(const std::vector<double> &t, int size, const Split *split,
                        const Split *end) {
    const int m = size - 1;
    double sum[4] = {0, 0, 0, 0};
    const auto term = [&t, m](const Split &s) {
      const double left = t[s.left], right = t[m - s.left];
      return (double)s.probability * (left + (1.0 - left) * right);
    };
    for (; end - split >= 4; split += 4)
      for (int lane = 0; lane < 4; lane++) sum[lane] += term(split[lane]);
    for (int lane = 0; split < end; split++, lane++) sum[lane] += term(*split);
    return (sum[0] + sum[1]) + (sum[2] + sum[3]);
  }

  const split_model &model_;
  level_bounds bounds_;
  std::vector<packed_split> packed_;
};

std::vector<double> level_zero_tails(int n) {
  std::vector<double> t(n + 1, 1.0);
  t[0] = 0.0;
  return t;
}

}  // namespace

unsigned long long product_height_bytes(product_splits splits, int n) {
  const long long longest = fft_length(2LL * n);
  const unsigned long long buffer = 8ULL * (longest + 2);
  // The tails, and the prefix sums (long double) or the weights and their
  // products (two doubles).
  const unsigned long long per_size =
      splits == product_splits::uniform_permutations ? 8 + 16 : 8 + 8 + 8;
  const unsigned long long buffers =
      splits == product_splits::uniform_permutations ? 1 : 2;
  // The longest length's plans, which every run makes; those of the others
  // (up to kPlannedPoints times as many points in all, their tables partly
  // shared) are weighed as they are made.
  return per_size * (n + 1ULL) + buffers * buffer + plan_bytes(longest);
}

unsigned long long split_height_bytes(unsigned long long entries, int n) {
  // The tails, and the splits packed in 8 bytes each.
  return 8ULL * (n + 1ULL) + 8ULL * entries;
}

bool product_height_tails(product_splits splits, int n, std::vector<double> *tail) {
  if (!memory_budget_allows(product_height_bytes(splits, n))) return false;
  try {
    std::vector<double> t = level_zero_tails(n);
    if (splits == product_splits::uniform_permutations) {
      permutation_levels levels(n);
      return levels.prepare() && run_levels(n, t, tail, levels);
    }
    shape_levels levels(n);
    return levels.prepare() && run_levels(n, t, tail, levels);
  } catch (const std::bad_alloc &) {
    return false;
  }
}

bool split_height_tails(const split_model &model, int n, std::vector<double> *tail) {
  if (n > model.largest ||
      !memory_budget_allows(split_height_bytes(model.first[(size_t)n + 1], n)))
    return false;
  try {
    std::vector<double> t = level_zero_tails(n);
    split_levels levels(model, n);
    return levels.prepare(n) && run_levels(n, t, tail, levels);
  } catch (const std::bad_alloc &) {
    return false;
  }
}

height_moments moments_of_tails(const std::vector<double> &tail) {
  // With c an integer near the mean, E[(H - c)^2] = sum over k < c of
  // (2c - 2k - 1)(1 - T_k) plus sum over k >= c of (2k + 1 - 2c) T_k, all
  // terms >= 0, and E[H] = c + sum over k >= c of T_k - sum over k < c of
  // (1 - T_k).
  long double mean = 0;
  for (double t : tail) mean += t;
  const long long c = std::min<long long>(llroundl(mean), (long long)tail.size());
  long double above = 0, below = 0, spread = 0;
  for (long long k = 0; k < (long long)tail.size(); k++) {
    if (k < c) {
      below += 1.0L - tail[k];
      spread += (2.0L * (c - k) - 1) * (1.0L - tail[k]);
    } else {
      above += tail[k];
      spread += (2.0L * (k - c) + 1) * tail[k];
    }
  }
  const long double centre = c + above - below;
  const long double offset = centre - c;
  const long double variance = std::max(0.0L, spread - offset * offset);
  return {(double)centre, (double)sqrtl(variance)};
}

std::vector<double> distribution_of_tails(const std::vector<double> &tail) {
  std::vector<double> p(tail.size() + 1);
  p[0] = 1.0 - tail[0];
  for (size_t h = 1; h < tail.size(); h++) p[h] = tail[h - 1] - tail[h];
  p[tail.size()] = tail.back();
  return p;
}

}  // namespace theory_parts
