/* Fuzz target: gen_random_bst, whose tree is linked from a backward pass over
 * the keys rather than by inserting them, against the shuffle and plain
 * insertion done here.  The input fixes n (1..1024, from bytes 0-1) and the
 * values the random source yields (15 bits from each further pair of bytes;
 * once they run out, a sequence seeded by byte 2), fed through the test-only
 * rand() of scripted_rand.  Two builds in one record must each take exactly n
 * draws, shuffle the identity, and hold the tree of plain insertion: pool[i]
 * the key inserted i-th, the same links node for node, the same height, IPL
 * and insertion variables.  Cost per input: O(n * height). */
#include <stdint.h>

#include <vector>

#include "reference_bst.h"
#include "scripted_rand.h"
#include "vestrel-record.h"
#include "fuzz-check.h"

namespace {

constexpr int kMaxNodes = 1024;

// The shuffle of the identity as the draws give it: position i exchanged
// with floor(n * r / 32768).
std::vector<int> shuffled_keys(int n, const std::vector<int> &draws, size_t *next) {
  std::vector<int> keys(n);
  for (int i = 0; i < n; i++) keys[i] = i;
  for (int i = 0; i < n; i++) {
    const int r = draws[(*next)++];
    const int j = (int)((double)n * r / 32768.0);
    const int kept = keys[i];
    keys[i] = keys[j];
    keys[j] = kept;
  }
  return keys;
}

const bst_node *node_at(const bst_record *t, int index) {
  return index < 0 ? nullptr : &t->pool[index];
}

void expect_built(const bst_record *t, const std::vector<int> &keys) {
  const int n = (int)keys.size();
  const std::vector<ref_node> built = reference_tree(keys.data(), n);
  long long ipl = 0;
  int height = 0;
  expect(t->root == &t->pool[0]);
  for (int i = 0; i < n; i++) {
    expect(t->pool[i].key == keys[i]);
    expect(t->pool[i].left == node_at(t, built[i].left));
    expect(t->pool[i].right == node_at(t, built[i].right));
    ipl += built[i].depth;
    if (built[i].depth + 1 > height) height = built[i].depth + 1;
  }
  expect(get_bst_height((bst_record *)t) == height);
  expect(get_bst_ipl((bst_record *)t) == ipl);  // at most n(n - 1)/2, no saturation here
  expect(ins_bst == t && ins_num == keys[n - 1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3) return 0;
  const int n = 1 + (data[0] | data[1] << 8) % kMaxNodes;
  // Both builds' draws: the input's, then a linear congruential sequence.
  std::vector<int> draws;
  for (size_t at = 3; at + 1 < size && draws.size() < 2 * (size_t)n; at += 2)
    draws.push_back((data[at] | data[at + 1] << 8) & 32767);
  uint32_t state = data[2];
  while (draws.size() < 2 * (size_t)n) {
    state = state * 1103515245u + 12345u;
    draws.push_back((int)(state >> 16) & 32767);
  }

  bst_record *t = init_bst(n);
  expect(t != nullptr);
  script_rand(draws);
  size_t next = 0;
  for (int build = 0; build < 2; build++) {
    const long before = scripted_draws();
    gen_random_bst(t);
    expect(scripted_draws() - before == n);
    expect_built(t, shuffled_keys(n, draws, &next));
  }
  unscript_rand();
  destroy_bst(t);
  return 0;
}
