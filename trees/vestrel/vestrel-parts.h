/* What the source files of vestrel share, and nothing a caller sees: the
 * layout of the pool's block, and the few functions one file serves to
 * another.  Those are hidden, so the delivered object (one relocatable link
 * of the files, its hidden symbols then made local) still defines exactly
 * its nine symbols. */
#ifndef VESTREL_PARTS_H
#define VESTREL_PARTS_H

#include <stddef.h>

#include "vestrel-readout.h"
#include "vestrel-record.h"

/* The pool's block: n + 1 nodes' worth of 40 bytes, taken once by init_bst.
 *
 *   pool            slot (key slots)              parent_of
 *   +-------------+------------------------------+--------------+
 *   | n bst_node  | n + 2 key_slot, 12 bytes each | n ints       |  + spare
 *   | (24 bytes)  | slot 0 and n + 1: sentinels   |              |
 *   +-------------+------------------------------+--------------+
 *                 ^ pool + n
 *                 |-- gen_random_bst: the key list of find_parents, then,
 *                 |   over the spent slots, depth[i] of the i-th node
 *                 |-- draw_bst: the walk's stack of steps (ints), at most
 *                     2 * height + 1 <= 2n + 1 of the 4n + 6 ints there
 *
 * Builds and drawings never run at once (neither is re-entrant), so they
 * share the scratch behind the pool: both allocate nothing. */
struct key_slot {
  int inserted_at;  // the key's insertion index; -1 for the sentinels
  int lower;        // while listed: the slot of the nearest smaller listed key
  int upper;        // while listed: the slot of the nearest larger listed key
};

// A node of the pool and, behind the pool, its share of the scratch: what
// bst_pool_bytes counts for each node.
constexpr unsigned long long kNodeBytes = 40;
static_assert(sizeof(bst_node) + sizeof(key_slot) + sizeof(int) == kNodeBytes,
              "bst_pool_bytes counts what init_bst takes");

// The scratch behind the pool, where the picture above puts it.
static inline key_slot *scratch_slots(const bst_record *t) {
  return (key_slot *)(t->pool + t->n);
}
static inline int *scratch_ints(const bst_record *t) {
  return (int *)(t->pool + t->n);
}

#pragma GCC visibility push(hidden)

// Empties the tree: no root, measures 0, the pool handed out from pool[0].
void reset_tree(bst_record *t);

/* How a label format applies to a key: not at all (the label is written
 * verbatim), as a signed or as an unsigned int. */
enum class key_conversion { none, signed_int, unsigned_int };

constexpr int kLabelCapacity = 255;  // a label of at most 254 characters and its NUL

/* The one int conversion of a label format, or none when the format is not
 * one the formatter may be given safely with a single int argument.
 *   format  the label, a C string; never null. */
key_conversion label_conversion(const char *format);

#pragma GCC visibility pop

#endif
