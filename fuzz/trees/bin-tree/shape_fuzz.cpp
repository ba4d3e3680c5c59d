/* Fuzz target: bin-tree's sampler and shape drawer against a sampler written
 * here from the split tables themselves.  The input fixes n (2..600, from
 * bytes 0-1) and the values of the random source (15 bits from each further
 * pair of bytes, then a sequence seeded by byte 2), fed through the
 * test-only rand() of scripted_rand.  The reference takes u = r / 32767.0
 * for every subtree of two or more nodes in preorder and the split by a
 * linear scan: the first k with u <= t[k], and for the drawing's root the
 * first k with u < t[k].  random_tree_params must report that shape's height
 * and IPL after as many draws; draw_random_tree's markup, parsed back, must
 * be that shape (with the root's own split) with its label written verbatim,
 * and its stored measures must match.  The tables are built once, for 600
 * nodes, which holds the sizes where u can equal entry 0 exactly (11, 47,
 * 109, 227, 529).  Cost per input: O(n^2) at worst for the scans. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bin-tree.h"
#include "pst_parse.h"
#include "scripted_rand.h"
#include "fuzz-check.h"
#include "memory_stream.h"

namespace {

constexpr int kMaxNodes = 600;
const char kLabel[] = "%s%n";  // a label is never a format

struct shape_node {
  int left = -1, right = -1;
  int depth = 0;
};

class reference_sampler {
 public:
  explicit reference_sampler(const std::vector<int> &draws) : draws_(draws) {}

  // Builds a shape of n nodes; root_strict: the root's split passes over an
  // entry equal to u.
  std::vector<shape_node> shape(int n, bool root_strict) {
    nodes_.clear();
    next_ = 0;
    grow(n, 0, root_strict);
    return nodes_;
  }
  size_t draws_taken() const { return next_; }

 private:
  // Returns the index of the subtree's root, or -1 for an empty subtree.
  int grow(int size, int depth, bool strict) {
    if (size == 0) return -1;
    const int at = (int)nodes_.size();
    nodes_.push_back({});
    nodes_[at].depth = depth;
    if (size == 1) return at;
    const double u = draws_[next_++] / 32767.0;
    std::vector<double> t(size);
    expect(bin_tree_split_table(size, t.data()) == 1);
    int k = 0;
    while (strict ? !(u < t[k]) : !(u <= t[k])) k++;
    expect(k <= size - 1);
    const int left = grow(k, depth + 1, false);
    const int right = grow(size - 1 - k, depth + 1, false);
    nodes_[at].left = left;
    nodes_[at].right = right;
    return at;
  }

  const std::vector<int> &draws_;
  std::vector<shape_node> nodes_;
  size_t next_ = 0;
};

void measures(const std::vector<shape_node> &shape, int *height, long long *ipl) {
  *height = 0;
  *ipl = 0;
  for (const shape_node &node : shape) {
    *ipl += node.depth;
    if (node.depth + 1 > *height) *height = node.depth + 1;
  }
}

// Both trees are numbered in preorder, so equal shapes have equal links.
void expect_same_shape(const pst_tree &drawn, const std::vector<shape_node> &shape) {
  expect(drawn.nodes.size() == shape.size());
  for (size_t i = 0; i < shape.size(); i++) {
    expect(drawn.nodes[i].left == shape[i].left &&
           drawn.nodes[i].right == shape[i].right);
    expect(drawn.nodes[i].label == kLabel);
  }
}

std::string drawing(int n, int *height, int *ipl) {
  memory_stream stream;
  expect(stream.file() != nullptr);
  draw_random_tree(n, height, ipl, "5mm", "1.5cm", kLabel, stream.file());
  return stream.text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool tables = init_bin_tree_gen(kMaxNodes) == 1;
  expect(tables);
  if (size < 3) return 0;
  const int wanted = data[0] | data[1] << 8;
  const int n =
      wanted >= 2 && wanted <= kMaxNodes ? wanted : 2 + wanted % (kMaxNodes - 1);
  std::vector<int> draws;
  for (size_t at = 3; at + 1 < size && draws.size() < (size_t)n; at += 2)
    draws.push_back((data[at] | data[at + 1] << 8) & 32767);
  uint32_t state = data[2];
  while (draws.size() < (size_t)n) {
    state = state * 1103515245u + 12345u;
    draws.push_back((int)(state >> 16) & 32767);
  }

  reference_sampler reference(draws);
  int height = 0, ipl = 0;
  long long want_ipl = 0;
  int want_height = 0;

  const std::vector<shape_node> sampled = reference.shape(n, false);
  script_rand(draws);
  random_tree_params(n, &height, &ipl);
  expect(scripted_draws() == (long)reference.draws_taken());
  measures(sampled, &want_height, &want_ipl);
  expect(height == want_height && ipl == want_ipl);

  const std::vector<shape_node> drawn_shape = reference.shape(n, true);
  script_rand(draws);
  const std::string text = drawing(n, &height, &ipl);
  expect(scripted_draws() == (long)reference.draws_taken());
  unscript_rand();
  const pst_tree drawn = parse_pst(text);
  expect(drawn.ok && drawn.style == pst_style::shape);
  expect(drawn.levelsep == "5mm" && drawn.treesep == "1.5cm");
  expect_same_shape(drawn, drawn_shape);
  measures(drawn_shape, &want_height, &want_ipl);
  expect(height == want_height && ipl == want_ipl);
  expect(drawn.height() == want_height && drawn.ipl() == want_ipl);
  return 0;
}
