/* vestrel: the record and its pool, and insertion one key at a time.
 *
 * The module's files: this one (the record, the pool, insert_array, the
 * getters and the inspection of vestrel-readout.h), vestrel-build.cpp
 * (gen_random_bst: the shuffle and the linear-time linking),
 * vestrel-label.cpp (which label formats are safe) and vestrel-draw.cpp
 * (draw_bst); vestrel-parts.h draws the pool's block they share.
 * Insertion walks down in a loop rather than by recursion, so a path of a
 * million nodes costs no stack.  The object file refers only to the C
 * library: no C++ runtime. */
#include "vestrel-record.h"

#include <stdlib.h>

#include "huge-pages.h"
#include "memory-budget.h"
#include "tree-measure.h"
#include "vestrel-parts.h"

// The tree receiving the insertion in progress and its key: set before each
// insertion from the root, read by insertR at every level.
extern "C" {
bst_record *ins_bst = nullptr;
int ins_num = 0;
}

void reset_tree(bst_record *t) {
  t->root = nullptr;
  t->ipl = 0;
  t->full_ipl = 0;
  t->height = 0;
  t->next_free = 0;
}

namespace {

bst_node *take_node(bst_record *t, int depth) {
  bst_node *fresh = &t->pool[t->next_free++];
  fresh->key = ins_num;
  fresh->left = nullptr;
  fresh->right = nullptr;
  if (t->height <= depth) t->height = depth + 1;
  t->full_ipl += depth;
  t->ipl = saturated_path_length(t->full_ipl);
  return fresh;
}

/* Inserts ins_num into the subtree rooted at `node`, which stands at depth
 * `depth`, taking the new node from ins_bst's pool; returns the subtree's root. */
bst_node *insertR(bst_node *node, int depth) {
  if (node == nullptr) return take_node(ins_bst, depth);
  bst_node *parent = node;
  for (;;) {
    depth++;
    bst_node **link = ins_num < parent->key ? &parent->left : &parent->right;
    if (*link == nullptr) {
      *link = take_node(ins_bst, depth);
      return node;
    }
    parent = *link;
  }
}

void insert_key(bst_record *t, int key) {
  ins_bst = t;
  ins_num = key;
  t->root = insertR(t->root, 0);
}

}  // namespace

extern "C" bst_record *init_bst(int n) {
  if (n <= 0) return nullptr;
  // Every build touches the whole pool: a pool the memory at hand cannot
  // hold is refused here rather than killed by the kernel while it is filled.
  if (!memory_budget_allows(bst_pool_bytes(n))) return nullptr;
  bst_record *t = (bst_record *)malloc(sizeof *t);
  if (t == nullptr) return nullptr;
  t->n = n;
  reset_tree(t);
  // Every build fills the pool and its scratch, then reaches into them at random.
  const size_t pool_bytes = (size_t)bst_pool_bytes(n);
  t->pool = (bst_node *)allocate_zeroed(pool_bytes);
  if (t->pool == nullptr) {
    free(t);
    return nullptr;
  }
  return t;
}

extern "C" unsigned long long bst_pool_bytes(int n) {
  return n <= 0 ? 0 : ((unsigned long long)n + 1) * kNodeBytes;
}

extern "C" long long bst_full_ipl(const bst_record *t) {
  return t->full_ipl;
}

extern "C" void insert_array(bst_record *t, int count, const int *keys) {
  reset_tree(t);
  const int inserted = count < t->n ? count : t->n;
  for (int i = 0; i < inserted; i++) insert_key(t, keys[i]);
}

extern "C" int get_bst_height(bst_record *t) {
  return t->height;
}

extern "C" int get_bst_ipl(bst_record *t) {
  return t->ipl;
}

extern "C" void destroy_bst(bst_record *t) {
  free(t->pool);
  free(t);
}
