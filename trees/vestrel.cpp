/* vestrel: the record and its pool, the random permutation and insertion.
 *
 * Insertion walks down in a loop rather than by recursion, so a path of a
 * million nodes costs no stack.  gen_random_bst does not insert key by key,
 * which misses the cache at every level: the tree of distinct keys inserted
 * in a given order is fixed by that order, each key hanging below the later
 * inserted of its two nearest earlier-inserted neighbours, so one backward
 * pass over a list of the keys finds every parent and one forward pass links
 * the nodes, in time linear in n.  Either way the links, the measures and
 * the order in which pool nodes are handed out are those of inserting from
 * the root one key at a time.  The pool's block carries 16 bytes per node of
 * scratch for those passes, so builds allocate nothing.  The object file
 * refers only to the C library: no C++ runtime. */
#include "vestrel-record.h"

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "huge-pages.h"
#include "memory-budget.h"
#include "module-random.h"
#include "tree-measure.h"

extern "C" {
bst_record *ins_bst = nullptr;
int ins_num = 0;
}

namespace {

void reset(bst_record *t) {
  t->root = nullptr;
  t->ipl = 0;
  t->full_ipl = 0;
  t->height = 0;
  t->next_free = 0;
}

bst_node *take_node(bst_record *t, int depth) {
  bst_node *fresh = &t->pool[t->next_free++];
  fresh->key = ins_num;
  fresh->left = nullptr;
  fresh->right = nullptr;
  if (t->height <= depth) t->height = depth + 1;
  t->full_ipl += depth;
  t->ipl = add_depth_saturating(t->ipl, depth);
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

/* Scratch of gen_random_bst's linking, kept behind the pool in its block:
 * n + 2 key slots (a sentinel at each end; slot c is key c - 1), then one int
 * per node for its parent.  16 bytes per node in all. */
struct key_slot {
  int inserted_at;  // the key's insertion index; -1 for the sentinels
  int lower;        // while listed: the slot of the nearest smaller listed key
  int upper;        // while listed: the slot of the nearest larger listed key
};

struct link_scratch {
  key_slot *slot;
  int *parent_of;  // parent_of[i]: the key's slot, then 2 * the parent's insertion
                   // index, + 1 on its right
  int *depth;      // depth[i] of the node inserted i-th, over the spent slots
};

link_scratch scratch(bst_record *t) {
  key_slot *slot = (key_slot *)(t->pool + t->n);
  int *parent_of = (int *)(slot + t->n + 2);
  return {slot, parent_of, (int *)slot};
}

// A node of the pool and, behind the pool, its share of the linking scratch.
constexpr size_t kNodeBytes = sizeof(bst_node) + sizeof(key_slot) + sizeof(int);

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
  t->ipl = ipl > INT_MAX ? INT_MAX : (int)ipl;
}

}  // namespace

extern "C" bst_record *init_bst(int n) {
  if (n <= 0) return nullptr;
  // Every build touches the whole pool: a pool the memory at hand cannot
  // hold is refused here rather than killed by the kernel while it is filled.
  if (!memory_budget_allows(((unsigned long long)n + 1) * kNodeBytes)) return nullptr;
  bst_record *t = (bst_record *)malloc(sizeof *t);
  if (t == nullptr) return nullptr;
  t->root = nullptr;
  t->n = n;
  t->ipl = 0;
  t->full_ipl = 0;
  t->height = 0;
  // Every build fills the pool and its scratch, then reaches into them at random.
  const size_t pool_bytes = ((size_t)n + 1) * kNodeBytes;
  t->pool = (bst_node *)allocate_zeroed(pool_bytes);
  if (t->pool == nullptr) {
    free(t);
    return nullptr;
  }
  t->next_free = 0;
  return t;
}

extern "C" void gen_random_bst(bst_record *t) {
  reset(t);
  shuffle_keys(t);
  // The i-th key already sits in pool[i], the node the i-th insertion takes.
  const link_scratch s = scratch(t);
  find_parents(t, s);
  link_in_insertion_order(t, s);
  t->next_free = t->n;
  ins_bst = t;
  ins_num = t->pool[t->n - 1].key;
}

extern "C" void insert_array(bst_record *t, int count, const int *keys) {
  reset(t);
  const int inserted = count < t->n ? count : t->n;
  for (int i = 0; i < inserted; i++) insert_key(t, keys[i]);
}

extern "C" int get_bst_height(bst_record *t) { return t->height; }

extern "C" int get_bst_ipl(bst_record *t) { return t->ipl; }

extern "C" void destroy_bst(bst_record *t) {
  free(t->pool);
  free(t);
}

/* Drawing.  The walk keeps its pending work on an explicit stack, so a path of
 * a million nodes draws without deep recursion. */

namespace {

FILE *dtree_output = nullptr;
const char *dtree_node_type = nullptr;

constexpr int kLabelCapacity = 255;  // a label of at most 254 characters and its NUL
constexpr int kMaxFieldValue = kLabelCapacity - 1;

enum class key_conversion { none, signed_int, unsigned_int };

// Reads a decimal field at *p; false when it exceeds what a label can hold.
bool read_field(const char **p) {
  int value = 0;
  for (; **p >= '0' && **p <= '9'; (*p)++) {
    value = value * 10 + (**p - '0');
    if (value > kMaxFieldValue) return false;
  }
  return true;
}

bool is_flag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

/* The one int conversion of a label format, or none when the format is not
 * one the formatter may be given safely with a single int argument. */
key_conversion label_conversion(const char *format) {
  key_conversion found = key_conversion::none;
  for (const char *p = format; *p != '\0'; p++) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      p++;
      continue;
    }
    if (found != key_conversion::none) return key_conversion::none;  // a second one
    p++;
    bool alternate_form = false;  // '#', which C defines only for o, x and X
    for (; is_flag(*p); p++) alternate_form |= *p == '#';
    if (!read_field(&p)) return key_conversion::none;
    if (*p == '.') {
      p++;
      if (!read_field(&p)) return key_conversion::none;
    }
    switch (*p) {
      case 'd': case 'i': found = key_conversion::signed_int; break;
      case 'o': case 'x': case 'X': found = key_conversion::unsigned_int; break;
      case 'u': found = key_conversion::unsigned_int; break;
      default: return key_conversion::none;
    }
    if (alternate_form && (*p == 'd' || *p == 'i' || *p == 'u')) return key_conversion::none;
  }
  return found;
}

// How the drawing in progress labels its nodes: none means node_type verbatim,
// also when control_seq asked for a format that is not a safe one.
key_conversion dtree_conversion = key_conversion::none;

const char *node_label(const bst_node *node, char *storage) {
  switch (dtree_conversion) {
    case key_conversion::none: return dtree_node_type;
    case key_conversion::signed_int:
      snprintf(storage, kLabelCapacity, dtree_node_type, node->key);
      return storage;
    case key_conversion::unsigned_int:
      snprintf(storage, kLabelCapacity, dtree_node_type, (unsigned)node->key);
      return storage;
  }
  return dtree_node_type;
}

/* A pending step of the walk: a node's pool index to draw it, kEmptyStep to
 * draw an empty subtree, or kCloseStep to close the inner node whose children
 * were drawn last. */
constexpr int kEmptyStep = -1;
constexpr int kCloseStep = -2;

int step_for(const bst_node *pool, const bst_node *node) {
  return node == nullptr ? kEmptyStep : (int)(node - pool);
}

/* Draws one subtree of t; `stack` holds room for 2 * (its height) + 1 steps:
 * each level down leaves at most a closing and a right subtree behind. */
void draw_bstR(const bst_record *t, const bst_node *subtree, int *stack) {
  static char buffer[kLabelCapacity];
  const bst_node *pool = t->pool;
  int top = 0;
  stack[top++] = step_for(pool, subtree);
  while (top > 0) {
    const int step = stack[--top];
    if (step == kEmptyStep) {
      fprintf(dtree_output, "\\Tn ");
      continue;
    }
    if (step == kCloseStep) {
      fprintf(dtree_output, "}\n");
      continue;
    }
    const bst_node *node = &pool[step];
    if (node->left == nullptr && node->right == nullptr) {
      fprintf(dtree_output, "%s ", node_label(node, buffer));
    } else {
      fprintf(dtree_output, "\\pstree{%s}{\n", node_label(node, buffer));
      stack[top++] = kCloseStep;
      stack[top++] = step_for(pool, node->right);
      stack[top++] = step_for(pool, node->left);
    }
  }
}

}  // namespace

extern "C" void draw_bst(bst_record *t, int control_seq, const char *node_type,
                         const char *levelsep, const char *treesep, FILE *output) {
  if (t->root == nullptr) {
    fprintf(output, "\\Tn\n");
    return;
  }
  dtree_output = output;
  dtree_node_type = node_type;
  dtree_conversion = control_seq ? label_conversion(node_type) : key_conversion::none;

  // The walk's stack lives in the scratch behind the pool (4n + 6 ints), which
  // holds the 2 * height + 1 <= 2n + 1 steps: a drawing allocates nothing.
  int *stack = (int *)(t->pool + t->n);
  char root_label[kLabelCapacity];
  fprintf(output, "\\pstree[levelsep=%s, treesep=%s]{%s}{\n", levelsep, treesep,
          node_label(t->root, root_label));
  draw_bstR(t, t->root->left, stack);
  draw_bstR(t, t->root->right, stack);
  fprintf(output, "}\n");
}
