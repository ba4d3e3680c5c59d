// see theory.h.  Only this file holds the conversions from the theory
// module's tables to distributions and the measuring of a search tree from
// its insertion order alone (each key's ancestors by a stack of insertion
// times), without building the tree.
#include "theory.h"

#include <math.h>

#include <algorithm>
#include <limits>
#include <random>

#include "insertion_tree.h"

namespace {

// The index into p is the value itself. Zero entries are dropped, so a value of probability 0 is
// absent from the map, and chi_square_test takes absence to mean that the value cannot occur: {0,
// 0.25, 0.75} becomes 1 -> 0.25, 2 -> 0.75.
distribution as_distribution(const std::vector<double> &p) {
  distribution d;
  for (size_t v = 0; v < p.size(); v++)
    if (p[v] > 0) d[(long long)v] = p[v];
  return d;
}

}  // namespace

// Takes two passes because the deviations need the finished mean. The probabilities must sum to 1,
// as nothing here divides by their total.
void distribution_moments(const distribution &d, long double *mean,
                          long double *variance) {
  long double m = 0, s = 0;
  for (const auto &[value, p] : d) m += value * p;
  for (const auto &[value, p] : d) s += (value - m) * (value - m) * p;
  *mean = m;
  *variance = s;
}

// Either branch fills `height`, so its moments are asked for separately only when no distribution
// is wanted. The result carries no status: when the module refuses a call, the moments keep their
// initial zeros.
exact_measures model_measures(theory_model model, int n, bool with_distributions) {
  exact_measures e;
  theory_value height, ipl;
  if (with_distributions) {
    std::vector<double> heights, ipls;
    if (theory_height_distribution(model, n, &heights, &height) != THEORY_OK ||
        theory_ipl_distribution(model, n, &ipls) != THEORY_OK)
      return e;
    e.height = as_distribution(heights);
    e.ipl = as_distribution(ipls);
  } else if (theory_value_of(model, THEORY_HEIGHT, n, &height) != THEORY_OK) {
    return e;
  }
  if (theory_value_of(model, THEORY_IPL, n, &ipl) != THEORY_OK) return e;
  e.height_mean = height.mean;
  e.height_variance = (long double)height.sd * height.sd;
  e.ipl_mean = ipl.mean;
  e.ipl_variance = (long double)ipl.sd * ipl.sd;
  return e;
}

exact_measures split_model_measures(const split_model &splits, int n) {
  exact_measures e;
  std::vector<double> heights, ipls;
  double mean, sd;
  if (theory_split_height_distribution(splits, n, &heights, &mean, &sd) != THEORY_OK ||
      theory_split_ipl_distribution(splits, n, &ipls) != THEORY_OK)
    return e;
  e.height = as_distribution(heights);
  e.ipl = as_distribution(ipls);
  e.height_mean = mean;
  e.height_variance = (long double)sd * sd;
  // The height's moments came with its distribution; the IPL call returned probabilities alone, so
  // its moments are summed from them.
  distribution_moments(e.ipl, &e.ipl_mean, &e.ipl_variance);
  return e;
}

split_model b_model_split_model(int n) {
  split_model splits;
  if (theory_b_model_splits(n, &splits) != THEORY_OK) return {};
  return splits;
}

// Each pass replays one full sequence of indices on fresh keys and adds its probability, the
// product of the drawn indices' weights, to the tree it yields. index_weight needs n entries.
exact_measures enumerated_shuffle(int n, const std::vector<long double> &index_weight) {
  exact_measures e;
  std::vector<int> choice(n, 0);  // the index drawn at each step, an odometer
  for (;;) {
    std::vector<int> keys(n);
    long double weight = 1.0L;
    for (int i = 0; i < n; i++) keys[i] = i;
    for (int i = 0; i < n; i++) {
      std::swap(keys[i], keys[choice[i]]);
      weight *= index_weight[choice[i]];
    }
    const insertion_measures m = insert_in_order(keys);
    e.height[m.height] += weight;
    e.ipl[m.ipl] += weight;
    // Adds one to the odometer, lowest step first, carrying while a digit wraps: for n = 3, {2, 2,
    // 0} becomes {0, 0, 1}. When every digit wraps, step reaches n and the enumeration is
    // complete.
    int step = 0;
    while (step < n && ++choice[step] == n) choice[step++] = 0;
    if (step == n) break;
  }
  return e;
}

std::vector<long double> one_draw_index_weights(int n) {
  std::vector<long double> w(n, 0.0L);
  // For n = 3 the draws split 10923, 10923 and 10922, so even a small range is slightly uneven. r
  // is long long, which widens the product before the division.
  for (long long r = 0; r < 32768; r++) w[n * r / 32768] += 1.0L / 32768;
  return w;
}

// With 8 degrees and 5 sigmas the limit is 8 + 5 * 4 = 28.
double chi_square::limit(double sigmas) const {
  return degrees + sigmas * sqrt(2.0 * degrees);
}

// The first pass over the counts fixes the total that scales probabilities to expected counts, and
// the next returns early on a value missing from `expected`.
chi_square chi_square_test(const std::map<long long, long long> &observed,
                           const distribution &expected) {
  long long total = 0;
  for (const auto &[value, count] : observed) total += count;
  for (const auto &[value, count] : observed)
    if (count > 0 && expected.count(value) == 0)
      return {std::numeric_limits<double>::infinity(), 1};
  double statistic = 0, pooled_expected = 0, pooled_observed = 0;
  int classes = 0;
  for (const auto &[value, p] : expected) {
    const double e = (double)(p * total);
    const auto seen = observed.find(value);
    // A value never seen still counts, with o = 0, and so adds its whole expectation to the
    // statistic.
    const double o = seen == observed.end() ? 0.0 : (double)seen->second;
    if (e < 5) {
      pooled_expected += e;
      pooled_observed += o;
      continue;
    }
    statistic += (o - e) * (o - e) / e;
    classes++;
  }
  if (pooled_expected > 0) {
    statistic += (pooled_observed - pooled_expected) *
                 (pooled_observed - pooled_expected) / pooled_expected;
    classes++;
  }
  // One degree is lost because the expected counts are scaled to the observed total. The floor of
  // 1 covers a single class, or none.
  return {statistic, std::max(classes - 1, 1)};
}

namespace {

/* Depths from the insertion order alone: key y is an ancestor of key x
 * exactly when y was inserted before every key strictly between them and
 * before x.  Scanning the keys upwards with a stack of the insertion times
 * that are minima of every later stretch, what remains on it once the later
 * times are popped are x's ancestors below x; downwards, those above. */
tree_sample measure_insertion_order(const std::vector<int> &inserted_at) {
  // The times must be distinct. For {1, 0, 2}, key 1 came first: the upward scan gives depths 0,
  // 0, 1, the downward one adds 1, 0, 0, so the IPL is 2 and the height 2. Each time is pushed
  // once and popped at most once per scan, so the cost is linear in n.
  const int n = (int)inserted_at.size();
  std::vector<int> depth(n, 0), stack;
  stack.reserve(64);
  for (int x = 0; x < n; x++) {
    while (!stack.empty() && stack.back() > inserted_at[x]) stack.pop_back();
    depth[x] = (int)stack.size();
    stack.push_back(inserted_at[x]);
  }
  // Times left from the upward scan would be counted as ancestors above x.
  stack.clear();
  for (int x = n - 1; x >= 0; x--) {
    while (!stack.empty() && stack.back() > inserted_at[x]) stack.pop_back();
    depth[x] += (int)stack.size();
    stack.push_back(inserted_at[x]);
  }
  tree_sample s{0, 0};
  for (int d : depth) {
    s.ipl += d;
    // Height counts nodes on the longest path, hence depth + 1; with no keys both measures stay 0.
    s.height = std::max(s.height, d + 1);
  }
  return s;
}

}  // namespace

std::vector<tree_sample> swap_with_any_trees(int n, int trees, unsigned long long seed,
                                             bool one_draw_index) {
  // One generator runs through all the trees and gives one word per step, so changing the number
  // or order of draws changes every later tree of a seed.
  std::mt19937_64 generator(seed);
  std::vector<tree_sample> sample;
  std::vector<int> keys(n), inserted_at(n);
  for (int tree = 0; tree < trees; tree++) {
    for (int i = 0; i < n; i++) keys[i] = i;
    for (int i = 0; i < n; i++) {
      const unsigned long long word = generator();
      // The one-draw index keeps the word's top 15 bits: at n = 100000, r = 16384 gives 50000 and
      // r = 16385 gives 50003, with nothing between. The other form takes the high half of a
      // 128-bit product, floor(n * word / 2^64), which is always below n.
      const int j = one_draw_index ? (int)((unsigned long long)n * (word >> 49) / 32768)
                                   : (int)(((unsigned __int128)word * (unsigned)n) >> 64);
      std::swap(keys[i], keys[j]);
    }
    // Inverts the shuffle: keys[i] is the key inserted at step i, while the scans need each key's
    // step.
    for (int i = 0; i < n; i++) inserted_at[keys[i]] = i;
    sample.push_back(measure_insertion_order(inserted_at));
  }
  return sample;
}

namespace {

// The sample must not be empty, since the mean divides by its size. A single tree gets variance 0
// instead of a division by zero.
template <typename Value>
sample_moments moments_of(const std::vector<tree_sample> &sample, Value value) {
  const long long count = (long long)sample.size();
  long double sum = 0, square = 0;
  for (const tree_sample &s : sample) sum += value(s);
  const long double mean = sum / count;
  for (const tree_sample &s : sample) square += (value(s) - mean) * (value(s) - mean);
  return {(double)mean, count > 1 ? (double)(square / (count - 1)) : 0.0, count};
}

}  // namespace

sample_moments height_moments(const std::vector<tree_sample> &sample) {
  return moments_of(sample, [](const tree_sample &s) { return (long double)s.height; });
}

sample_moments ipl_moments(const std::vector<tree_sample> &sample) {
  return moments_of(sample, [](const tree_sample &s) { return (long double)s.ipl; });
}

// Gives what moments_of would on the expanded sample: {2 -> 3, 3 -> 1} has mean 9/4 = 2.25 and
// variance 0.75 / 3 = 0.25. The table needs at least one count.
sample_moments table_moments(const std::map<long long, long long> &table) {
  long double count = 0, sum = 0, square = 0;
  for (const auto &[value, times] : table) {
    count += times;
    sum += (long double)value * times;
  }
  const long double mean = sum / count;
  for (const auto &[value, times] : table)
    square += (value - mean) * (value - mean) * times;
  return {(double)mean, count > 1 ? (double)(square / (count - 1)) : 0.0,
          (long long)count};
}
