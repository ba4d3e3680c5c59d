/* Test support: reads pst-tree markup back into a binary tree, for checking
 * drawings independently of the writers.  Both writers' texts are accepted:
 * the shape drawer's (closings "\n}", no line feed at the end) and the search
 * tree drawer's (closings "}\n").  A drawing is one outer
 * "\pstree[levelsep=L, treesep=T]{label}{\n" holding exactly two children;
 * a child is "\Tn " (empty), "label " (a leaf) or a nested "\pstree{label}{\n"
 * with two children of which at least one is a node.  Labels in braces may
 * hold balanced braces; a leaf's label runs to the next space, so it holds
 * none.  "\Tn" alone (shape drawer) or "\Tn\n" (search tree drawer) is the
 * empty tree.  Cost: linear in the text; no recursion, any depth. */
#ifndef TESTS_TREES_PST_PARSE_H
#define TESTS_TREES_PST_PARSE_H

#include <string>
#include <vector>

struct pst_node {
  std::string label;
  int left = -1, right = -1;  // indices into pst_tree::nodes; -1: empty
};

enum class pst_style { shape, search_tree };

struct pst_tree {
  bool ok = false;
  std::string error;  // what was wrong and where, when !ok
  pst_style style = pst_style::shape;
  std::string levelsep, treesep;
  std::vector<pst_node> nodes;  // nodes[0] is the root; empty for the empty tree

  // Measures recomputed by a walk: levels, the sum of depths (root at 0).
  int height() const;
  long long ipl() const;
  // Labels in symmetric order (left subtree, node, right subtree).
  std::vector<std::string> inorder_labels() const;
};

pst_tree parse_pst(const std::string &text);

#endif
