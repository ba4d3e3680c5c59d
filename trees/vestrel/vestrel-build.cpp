/* vestrel's gen_random_bst: a shuffle of the keys and the tree they make.
 *
 * It does not insert key by key, which misses the cache at every level: the
 * tree of distinct keys inserted in a given order is fixed by that order,
 * each key hanging below the later inserted of its two nearest
 * earlier-inserted neighbours, so one backward pass over a list of the keys
 * finds every parent and one forward pass links the nodes, in time linear in
 * n.  The links, the measures and the order in which pool nodes are handed
 * out are those of inserting from the root one key at a time.  The passes
 * work in the scratch behind the pool (vestrel-parts.h), so a build
 * allocates nothing. */
#include <limits.h>
#include <stdint.h>

#include "module-random.h"
#include "tree-measure.h"
#include "vestrel-parts.h"

namespace {

// How many nodes ahead the passes ask for the scattered memory they will need.
constexpr int kLookahead = 32;

/* Each step exchanges with a node drawn from the whole pool, which for a
 * large pool is a cache miss: the indices are drawn kLookahead steps early,
 * in the same order, so their nodes are on the way when their step comes. */
void shuffle_keys(bst_record *t) {
  const int n = t->n;
  bst_node *pool = t->pool;
  for (int i = 0; i < n; i++) pool[i].key = i;
  int drawn[kLookahead];  // step i's index sits at i % kLookahead
  for (int i = 0; i < n && i < kLookahead; i++) {
    drawn[i] = module_random_index(n);
    __builtin_prefetch(&pool[drawn[i]], 1);
  }
  for (int i = 0; i < n; i++) {
    const int j = drawn[i % kLookahead];
    if (i + kLookahead < n) {
      const int later = module_random_index(n);
      drawn[i % kLookahead] = later;
      __builtin_prefetch(&pool[later], 1);
    }
    const int key = pool[i].key;
    pool[i].key = pool[j].key;
    pool[j].key = key;
  }
}

// The three arrays of the linking, where vestrel-parts.h puts them.
struct link_scratch {
  key_slot *slot;
  int *parent_of;  // parent_of[i]: the key's slot, then 2 * the parent's insertion
                   // index, + 1 on its right
  int *depth;      // depth[i] of the node inserted i-th, over the spent slots
};

link_scratch scratch(bst_record *t) {
  key_slot *slot = scratch_slots(t);
  int *parent_of = (int *)(slot + t->n + 2);
  return {slot, parent_of, (int *)slot};
}

/* Finds every node's parent.  A key's parent is whichever of its nearest
 * smaller and nearest larger earlier-inserted keys was inserted later, and
 * the key goes to its right when that is the smaller one.  Walking the
 * insertion order backwards over a doubly linked list of the keys, the list
 * holds exactly the keys inserted so far, so a key's list neighbours are
 * those two keys; it then leaves the list.  Branch-free, and the neighbours
 * are mostly next to the key in memory. */
void find_parents(bst_record *t, const link_scratch &s) {
  const int n = t->n;
  const bst_node *pool = t->pool;
  key_slot *slot = s.slot;
  // Every key's slot is written once, whole, from its place in the order.
  slot[0] = {-1, -1, 1};
  slot[n + 1] = {-1, n, n + 2};
  for (int i = 0; i < n; i++) {
    if (i + kLookahead < n) __builtin_prefetch(&slot[pool[i + kLookahead].key + 1], 1);
    const int c = pool[i].key + 1;
    slot[c] = {i, c - 1, c + 1};
    s.parent_of[i] = c;  // the key's slot, in 4 bytes rather than the node's 24
  }
  for (int i = n - 1; i >= 1; i--) {
    if (i >= kLookahead) __builtin_prefetch(&slot[s.parent_of[i - kLookahead]], 1);
    const key_slot &own = slot[s.parent_of[i]];
    const int lo = own.lower, hi = own.upper;
    const int lo_at = slot[lo].inserted_at, hi_at = slot[hi].inserted_at;
    s.parent_of[i] = lo_at > hi_at ? 2 * lo_at + 1 : 2 * hi_at;
    slot[lo].upper = hi;
    slot[hi].lower = lo;
  }
}

/* Links the nodes in insertion order below their parents and counts the
 * measures as insertion does: a parent is linked before its children, so its
 * depth is known first. */
void link_in_insertion_order(bst_record *t, const link_scratch &s) {
  const int n = t->n;
  bst_node *pool = t->pool;
  pool[0].left = pool[0].right = nullptr;
  s.depth[0] = 0;
  int height = 1;
  int64_t ipl = 0;
  for (int i = 1; i < n; i++) {
    if (i + kLookahead < n) {
      const int ahead = s.parent_of[i + kLookahead] >> 1;
      __builtin_prefetch(&pool[ahead], 1);
      __builtin_prefetch(&s.depth[ahead]);
    }
    const int parent = s.parent_of[i] >> 1;
    bst_node *node = &pool[i];
    node->left = node->right = nullptr;
    *((s.parent_of[i] & 1) ? &pool[parent].right : &pool[parent].left) = node;
    const int depth = s.depth[parent] + 1;
    s.depth[i] = depth;
    height = depth + 1 > height ? depth + 1 : height;
    ipl += depth;
  }
  t->root = &pool[0];
  t->height = height;
  t->full_ipl = ipl;
  t->ipl = saturated_path_length(ipl);
}

}  // namespace

extern "C" void gen_random_bst(bst_record *t) {
  reset_tree(t);
  shuffle_keys(t);
  // The i-th key already sits in pool[i], the node the i-th insertion takes.
  const link_scratch s = scratch(t);
  find_parents(t, s);
  link_in_insertion_order(t, s);
  t->next_free = t->n;
  ins_bst = t;
  ins_num = t->pool[t->n - 1].key;
}
