/*
 * Works out what a random tree's height and IPL should be, by two routes, and reduces observed
 * figures to comparable form. The first route takes a split table, whose rows 0 and 1 stay empty
 * because such subtrees have nothing to split, and builds results for size m from the smaller
 * sizes k and m - 1 - k. The second route shuffles keys and measures the search tree that their
 * insertion order gives. Height counts levels and IPL sums depths from a root at 0, so one node
 * has height 1 and IPL 0.
 */
#include "theory.h"

#include <math.h>

#include <algorithm>
#include <limits>
#include <random>

#include "bin-tree.h"

split_model shape_model_splits(int n) {
  split_model splits(n + 1);
  // An n below 2 or a refused build gives an empty table, which callers must test for before
  // indexing it by size.
  if (init_bin_tree_gen(n) != 1) return {};
  for (int size = 2; size <= n; size++) {
    std::vector<long double> &p = splits[size];
    p.assign(size, 0.0L);
    // The quotient r / 32767.0 is the form bin_tree_split recognises as a draw, so it answers from
    // the same counts as the sampler. The 32768 values of r weigh the same, and sums of 1/32768
    // are exact in binary.
    for (int r = 0; r < 32768; r++) p[bin_tree_split(size, r / 32767.0)] += 1.0L;
    for (long double &share : p) share /= 32768.0L;
  }
  return splits;
}

namespace {

// log C_m, the number of shapes of m nodes.
long double log_catalan(int m) {
  // This is (2m)! / (m! m!) / (m + 1) in logs, since the factorials overflow for large m. For m =
  // 3: 720 / 36 / 4 = 5.
  return lgammal(2.0L * m + 1) - 2 * lgammal(m + 1.0L) - logl(m + 1.0L);
}

}  // namespace

split_model uniform_shape_splits(int n) {
  std::vector<long double> log_c(n + 1);
  for (int m = 0; m <= n; m++) log_c[m] = log_catalan(m);
  split_model splits(n + 1);
  for (int size = 2; size <= n; size++) {
    splits[size].resize(size);
    // Subtracting logs before expl keeps huge counts out of the arithmetic. For size 3 the shares
    // are 2/5, 1/5 and 2/5.
    for (int k = 0; k < size; k++)
      splits[size][k] = expl(log_c[k] + log_c[size - 1 - k] - log_c[size]);
  }
  return splits;
}

split_model uniform_permutation_splits(int n) {
  split_model splits(n + 1);
  // The first key inserted becomes the root, and its rank is uniform, so each count k of smaller
  // keys is equally likely.
  for (int size = 2; size <= n; size++) splits[size].assign(size, 1.0L / size);
  return splits;
}

namespace {

/* below[t][m] = P(height of m nodes <= t), for t up to the first level by
 * which every size up to n is done to double precision; beyond, 1.  The
 * height of m nodes is at least ceil(log2(m + 1)) and at most m. */
std::vector<std::vector<double>> height_distribution_functions(const split_model &splits,
                                                               int n) {
  std::vector<std::vector<double>> split(n + 1);  // in double for the inner loop
  for (int m = 2; m <= n; m++) split[m].assign(splits[m].begin(), splits[m].end());
  std::vector<std::vector<double>> below;
  below.push_back(std::vector<double>(n + 1, 0.0));
  below[0][0] = 1.0;
  // A tree has height <= t exactly when both subtrees have height <= t - 1, so each row needs just
  // the one before. With n = 0 the loop does not run, which is why row[1] can be written
  // unchecked.
  for (int t = 1; t <= n; t++) {
    const std::vector<double> &prev = below[t - 1];
    std::vector<double> row(n + 1, 0.0);
    row[0] = 1.0;
    row[1] = 1.0;
    double worst_tail = 0.0;
    for (int m = 2; m <= n; m++) {
      // Once a probability is 1 it stays 1 for larger t. Setting it outright saves the sum and
      // keeps rounding from leaving it just below 1.
      if (m <= t || prev[m] == 1.0) {
        row[m] = 1.0;
        continue;
      }
      const double *p = split[m].data();
      double sum = 0.0;
      for (int k = 0; k < m; k++) sum += p[k] * prev[k] * prev[m - 1 - k];
      row[m] = std::min(sum, 1.0);
      worst_tail = std::max(worst_tail, 1.0 - row[m]);
    }
    below.push_back(row);
    // Doubles just below 1 differ from it by about 1.1e-16, so this stops when the whole row is
    // exactly 1. Otherwise t = n gives such a row, so the last row is complete either way.
    if (worst_tail < 1e-18) break;
  }
  return below;
}

}  // namespace

exact_measures model_moments(const split_model &splits, int n, bool with_height) {
  exact_measures e;
  if (with_height) {
    const std::vector<std::vector<double>> below =
        height_distribution_functions(splits, n);
    long double mean = 0, second = 0;
    for (size_t t = 0; t < below.size(); t++) {
      const long double above = 1.0L - below[t][n];  // P(height > t)
      mean += above;
      // For a height H >= 0, E[H] is the sum of P(H > t) and E[H^2] the sum of (2t + 1) P(H > t).
      // A height of surely 2 gives 1 + 1 = 2 and 1 + 3 = 4, hence variance 0.
      second += (2.0L * t + 1) * above;
    }
    e.height_mean = mean;
    e.height_variance = second - mean * mean;
  }

  // IPL = IPL(left) + IPL(right) + m - 1, the two sides independent given the split.
  std::vector<long double> m1(n + 1, 0.0L), var(n + 1, 0.0L);
  for (int m = 2; m <= n; m++) {
    long double first = 0, square = 0;
    for (int k = 0; k < m; k++) {
      const long double p = splits[m][k];
      // The m - 1 is there because each node below the root lies one level deeper than in its own
      // subtree.
      const long double given = m1[k] + m1[m - 1 - k] + (m - 1);
      first += p * given;
      // The second moment given k is the variance of the two sides plus the squared mean. With
      // uniform splits and m = 3, `given` is 3, 2, 3, so the mean is 8/3 and the variance 22/3 -
      // 64/9 = 2/9.
      square += p * (var[k] + var[m - 1 - k] + given * given);
    }
    m1[m] = first;
    var[m] = square - first * first;
  }
  e.ipl_mean = m1[n];
  e.ipl_variance = var[n];
  return e;
}

exact_measures model_distributions(const split_model &splits, int n) {
  exact_measures e = model_moments(splits, n);
  const std::vector<std::vector<double>> below = height_distribution_functions(splits, n);
  for (size_t t = 0; t < below.size(); t++) {
    const double p = below[t][n] - (t == 0 ? 0.0 : below[t - 1][n]);
    // Heights of zero probability get no entry, so chi_square_test treats them as forbidden.
    if (p > 0) e.height[(long long)t] = p;
  }
  std::vector<distribution> ipl(n + 1);
  ipl[0][0] = 1.0L;
  if (n >= 1) ipl[1][0] = 1.0L;
  // Sizes must rise, as ipl[m] reads the finished maps of both sides. For m = 2 both splits give 0
  // + 0 + 1 and merge into the single value 1.
  for (int m = 2; m <= n; m++)
    for (int k = 0; k < m; k++)
      for (const auto &[left, pl] : ipl[k])
        for (const auto &[right, pr] : ipl[m - 1 - k])
          ipl[m][left + right + m - 1] += splits[m][k] * pl * pr;
  e.ipl = ipl[n];
  return e;
}

long double uniform_shape_mean_ipl(long long n) {
  long double ratio = 1.0L;  // 4^n / C(2n, n) = prod (2k) / (2k - 1)
  // Multiplying ratios near 1 avoids overflowing 4^n. For n = 2 the ratio is 2 * 4/3 = 8/3, and
  // the mean 3 * 8/3 - 7 = 1.
  for (long long k = 1; k <= n; k++) ratio *= (2.0L * k) / (2.0L * k - 1);
  return (n + 1) * ratio - 3.0L * n - 1;
}

long double uniform_permutation_mean_ipl(long long n) {
  long double harmonic = 0;
  // Adding the smallest terms first loses less to rounding.
  for (long long k = n; k >= 1; k--) harmonic += 1.0L / k;
  return 2.0L * (n + 1) * harmonic - 4.0L * n;
}

long double uniform_shape_ipl_variance_limit() {
  return 10.0L / 3 - 3.14159265358979323846L;
}

namespace {

struct tree_measure {
  int height;
  long long ipl;
};

// Inserts keys[0..n-1] into a search tree one by one, from the root.
tree_measure insert_all(const std::vector<int> &keys) {
  // The keys must be a permutation of 0..n-1, because each key serves as the index of its own
  // node; -1 marks a missing child.
  const int n = (int)keys.size();
  std::vector<int> left(n, -1), right(n, -1);
  tree_measure m{n > 0 ? 1 : 0, 0};
  for (int i = 1; i < n; i++) {
    int node = keys[0], depth = 1;
    for (;;) {
      // The reference is to the parent's slot, so storing the key there links the new node.
      int &child = keys[i] < node ? left[node] : right[node];
      if (child < 0) {
        child = keys[i];
        break;
      }
      node = child;
      depth++;
    }
    m.ipl += depth;
    m.height = std::max(m.height, depth + 1);
  }
  return m;
}

}  // namespace

// Fills the distributions and leaves the moments at 0. The index ranges over all n positions at
// each step, so for n = 3 there are 27 sequences for 6 orders, which even with equal weights
// cannot be uniform.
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
    const tree_measure m = insert_all(keys);
    e.height[m.height] += weight;
    e.ipl[m.ipl] += weight;
    // Advances the odometer, lowest step fastest, resetting each digit that reaches n and carrying
    // on. For n = 2 the order is 00, 10, 01, 11; a carry past the last digit ends the enumeration.
    int step = 0;
    while (step < n && ++choice[step] == n) choice[step++] = 0;
    if (step == n) break;
  }
  return e;
}

std::vector<long double> one_draw_index_weights(int n) {
  std::vector<long double> w(n, 0.0L);
  // For n = 3 the indices 0, 1, 2 receive 10923, 10923 and 10922 draws.
  for (long long r = 0; r < 32768; r++) w[n * r / 32768] += 1.0L / 32768;
  return w;
}

double chi_square::limit(double sigmas) const {
  // With 8 degrees and 3 sigmas the limit is 8 + 3 * 4 = 20.
  return degrees + sigmas * sqrt(2.0 * degrees);
}

chi_square chi_square_test(const std::map<long long, long long> &observed,
                           const distribution &expected) {
  long long total = 0;
  for (const auto &[value, count] : observed) total += count;
  for (const auto &[value, count] : observed)
    if (count > 0 && expected.count(value) == 0)
      return {std::numeric_limits<double>::infinity(), 1};
  double statistic = 0, pooled_expected = 0, pooled_observed = 0;
  int classes = 0;
  // Walking the expected values, not the observed ones, makes a value that never turned up count
  // against the model.
  for (const auto &[value, p] : expected) {
    const double e = (double)(p * total);
    const auto seen = observed.find(value);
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
  // One degree is lost because the counts must add up to the total; the floor of 1 covers a single
  // class or no observations.
  return {statistic, std::max(classes - 1, 1)};
}

namespace {

/* Depths from the insertion order alone: key y is an ancestor of key x
 * exactly when y was inserted before every key strictly between them and
 * before x.  Scanning the keys upwards with a stack of the insertion times
 * that are minima of every later stretch, what remains on it once the later
 * times are popped are x's ancestors below x; downwards, those above. */
tree_sample measure_insertion_order(const std::vector<int> &inserted_at) {
  const int n = (int)inserted_at.size();
  std::vector<int> depth(n, 0), stack;
  stack.reserve(64);
  for (int x = 0; x < n; x++) {
    while (!stack.empty() && stack.back() > inserted_at[x]) stack.pop_back();
    // Insertion times 2, 0, 1 for keys 0, 1, 2 give 0, 0, 1 here and 1, 0, 0 in the downward scan,
    // so the depths are 1, 0, 1. A key is pushed once per scan, which keeps the work linear.
    depth[x] = (int)stack.size();
    stack.push_back(inserted_at[x]);
  }
  stack.clear();
  for (int x = n - 1; x >= 0; x--) {
    while (!stack.empty() && stack.back() > inserted_at[x]) stack.pop_back();
    depth[x] += (int)stack.size();
    stack.push_back(inserted_at[x]);
  }
  tree_sample s{0, 0};
  for (int d : depth) {
    s.ipl += d;
    s.height = std::max(s.height, d + 1);
  }
  return s;
}

}  // namespace

std::vector<tree_sample> swap_with_any_trees(int n, int trees, unsigned long long seed,
                                             bool one_draw_index) {
  std::mt19937_64 generator(seed);
  std::vector<tree_sample> sample;
  std::vector<int> keys(n), inserted_at(n);
  for (int tree = 0; tree < trees; tree++) {
    for (int i = 0; i < n; i++) keys[i] = i;
    for (int i = 0; i < n; i++) {
      const unsigned long long word = generator();
      // Both forms scale the word's top bits to 0..n-1, the first using 15 bits and the second all
      // 64. With n = 100000 the 15-bit index goes from 0 at r = 0 to 3 at r = 1, skipping 1 and 2.
      const int j = one_draw_index ? (int)((unsigned long long)n * (word >> 49) / 32768)
                                   : (int)(((unsigned __int128)word * (unsigned)n) >> 64);
      std::swap(keys[i], keys[j]);
    }
    // Inverts the order, as the measurement needs each key's time: keys 1, 2, 0 become times 2, 0,
    // 1.
    for (int i = 0; i < n; i++) inserted_at[keys[i]] = i;
    sample.push_back(measure_insertion_order(inserted_at));
  }
  return sample;
}

namespace {

template <typename Value>
sample_moments moments_of(const std::vector<tree_sample> &sample, Value value) {
  const long long count = (long long)sample.size();
  long double sum = 0, square = 0;
  for (const tree_sample &s : sample) sum += value(s);
  const long double mean = sum / count;
  // A second pass over deviations from the mean avoids subtracting two large, nearly equal sums.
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

// Treats each value as repeated `times` times. The table 3 -> 2, 6 -> 1 has mean 4 and variance (2
// * 1 + 4) / 2 = 3.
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
