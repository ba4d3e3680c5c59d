// see ipl-distribution.h.  Only this file holds the convolution of the
// subtrees' IPL distributions size by size (a size's table kept for every
// smaller one: O(n^3) memory in doubles, a refused allocation reported as
// false) and the split models of the two uniform ideals.
#include "ipl-distribution.h"

#include <new>

#include "closed-forms.h"

namespace theory_parts {

bool split_ipl_distribution(const split_model &model, int n, std::vector<double> *p) {
  if (n >= 2 && n > model.largest) return false;
  try {
    std::vector<std::vector<double>> of_size(n + 1);
    for (int size = 0; size <= n && size <= 1; size++) of_size[size].assign(1, 1.0);
    for (int size = 2; size <= n; size++) {
      const int m = size - 1;
      std::vector<double> &out = of_size[size];
      out.assign((size_t)size * m / 2 + 1, 0.0);
      for (size_t e = model.first[size]; e < model.first[size + 1]; e++) {
        const split_entry &split = model.entries[e];
        const std::vector<double> &left = of_size[split.left];
        const std::vector<double> &right = of_size[m - split.left];
        for (size_t a = 0; a < left.size(); a++) {
          if (left[a] == 0.0) continue;
          const double weight = split.probability * left[a];
          double *to = out.data() + m + a;
          for (size_t b = 0; b < right.size(); b++) to[b] += weight * right[b];
        }
      }
    }
    *p = std::move(of_size[n]);
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

void uniform_permutation_splits(int n, split_model *model) {
  start_split_model(model);
  std::vector<split_entry> splits;
  for (int size = 2; size <= n; size++) {
    splits.clear();
    for (int k = 0; k < size; k++) splits.push_back({k, 1.0 / size});
    add_split_size(model, splits);
  }
}

void uniform_shape_splits(int n, split_model *model) {
  // C_k C_{m-k} / C_size with C_j = 4^j / ((j + 1) r_j), r_j = 4^j / C(2j, j).
  std::vector<long double> scaled(n + 1);  // C_j / 4^j
  for (int j = 0; j <= n; j++) scaled[j] = 1.0L / ((j + 1) * central_binomial_ratio(j));
  start_split_model(model);
  std::vector<split_entry> splits;
  for (int size = 2; size <= n; size++) {
    splits.clear();
    const int m = size - 1;
    for (int k = 0; k < size; k++)
      splits.push_back({k, (double)(scaled[k] * scaled[m - k] / (4 * scaled[size]))});
    add_split_size(model, splits);
  }
}

}  // namespace theory_parts
