/* vestrel's draw_bst: the current tree as LaTeX pst-tree markup.  The walk
 * keeps its pending steps on an explicit stack, in the scratch behind the
 * pool (vestrel-parts.h), so a path of a million nodes draws without deep
 * recursion and a drawing allocates nothing. */
#include <stdio.h>

#include "vestrel-parts.h"

namespace {

// The drawing in progress: set by draw_bst, read by the walk and node_label.
FILE *dtree_output = nullptr;
const char *dtree_node_type = nullptr;
// How the drawing in progress labels its nodes: none means node_type verbatim,
// also when control_seq asked for a format that is not a safe one.
key_conversion dtree_conversion = key_conversion::none;

// node_type is the caller's text, used as a format only once
// label_conversion has found it safe with the one int argument given here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
const char *node_label(const bst_node *node, char *storage) {
  switch (dtree_conversion) {
    case key_conversion::none:
      return dtree_node_type;
    case key_conversion::signed_int:
      snprintf(storage, kLabelCapacity, dtree_node_type, node->key);
      return storage;
    case key_conversion::unsigned_int:
      snprintf(storage, kLabelCapacity, dtree_node_type, (unsigned)node->key);
      return storage;
  }
  return dtree_node_type;
}
#pragma GCC diagnostic pop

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
  int *stack = scratch_ints(t);
  char root_label[kLabelCapacity];
  fprintf(output, "\\pstree[levelsep=%s, treesep=%s]{%s}{\n", levelsep, treesep,
          node_label(t->root, root_label));
  draw_bstR(t, t->root->left, stack);
  draw_bstR(t, t->root->right, stack);
  fprintf(output, "}\n");
}
