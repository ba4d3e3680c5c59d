/* Fuzz target: insert_array with keys from the input, then draw_bst with "%d"
 * labels.  The markup is parsed back (the drawing tests' pst-tree reader) and
 * must give the tree built here by plain insertion: the same shape and keys,
 * and the height and IPL that vestrel reports (its IPL saturating at
 * INT_MAX).  Input: byte 0 picks the key width (1, 2 or 4 bytes, signed, so
 * keys repeat often or spread over the whole int range), byte 1 the pool's
 * capacity (some inputs hold more keys than the pool), the rest the keys, at
 * most 2048.  Cost per input: quadratic in the keys at worst (a path). */
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "pst_parse.h"
#include "reference_bst.h"
#include "vestrel.h"
#include "fuzz-check.h"
#include "memory_stream.h"

namespace {

constexpr size_t kMaxKeys = 2048;

std::vector<int> read_keys(const uint8_t *data, size_t size, size_t width) {
  std::vector<int> keys;
  for (size_t at = 0; at + width <= size && keys.size() < kMaxKeys; at += width) {
    if (width == 1) keys.push_back((int8_t)data[at]);
    if (width == 2) keys.push_back((int16_t)(data[at] | data[at + 1] << 8));
    if (width == 4) {
      uint32_t bits = 0;
      memcpy(&bits, data + at, 4);
      keys.push_back((int32_t)bits);
    }
  }
  return keys;
}

std::string drawing(bst_record *t) {
  memory_stream stream;
  expect(stream.file() != nullptr);
  draw_bst(t, 1, "%d", "5mm", "5mm", stream.file());
  return stream.text();
}

// Walks both trees together; the parsed one must match node for node.
void expect_same_tree(const pst_tree &drawn, const std::vector<ref_node> &built) {
  std::vector<std::pair<int, int>> pending{{0, 0}};
  size_t visited = 0;
  while (!pending.empty()) {
    const auto [d, b] = pending.back();
    pending.pop_back();
    expect((d < 0) == (b < 0));
    if (d < 0) continue;
    visited++;
    expect(drawn.nodes[d].label == std::to_string(built[b].key));
    pending.push_back({drawn.nodes[d].left, built[b].left});
    pending.push_back({drawn.nodes[d].right, built[b].right});
  }
  expect(visited == built.size() && drawn.nodes.size() == built.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  const size_t widths[] = {1, 2, 4};
  const std::vector<int> keys = read_keys(data + 2, size - 2, widths[data[0] % 3]);
  const int count = (int)keys.size();
  // Usually the pool fits the keys; one input in four has a smaller pool.
  const int capacity =
      (data[1] & 3) != 0 || count == 0 ? (count > 0 ? count : 1) : 1 + data[1] % count;

  bst_record *t = init_bst(capacity);
  expect(t != nullptr);
  insert_array(t, count, keys.data());
  const int inserted = count < capacity ? count : capacity;
  const std::vector<ref_node> built = reference_tree(keys.data(), inserted);

  const std::string text = drawing(t);
  const pst_tree drawn = parse_pst(text);
  expect(drawn.ok && drawn.style == pst_style::search_tree);
  if (inserted == 0) {
    expect(drawn.nodes.empty() && get_bst_height(t) == 0 && get_bst_ipl(t) == 0);
  } else {
    expect(drawn.levelsep == "5mm" && drawn.treesep == "5mm");
    expect_same_tree(drawn, built);
    long long ipl = 0;
    int height = 0;
    for (const ref_node &n : built) {
      ipl += n.depth;
      if (n.depth + 1 > height) height = n.depth + 1;
    }
    expect(get_bst_height(t) == height && drawn.height() == height);
    expect(drawn.ipl() == ipl);
    expect(get_bst_ipl(t) == (ipl > INT_MAX ? INT_MAX : (int)ipl));
    expect(ins_bst == t && ins_num == keys[inserted - 1]);
  }
  destroy_bst(t);
  return 0;
}
