// see pst_parse.h.  Only this file holds the reader of the markup: a
// cursor over the text that records the first thing it could not read and
// where, and a parser that keeps a frame of pending children for each open
// \pstree instead of recursing, so a deep tree takes no deep stack.
#include "pst_parse.h"

#include <algorithm>
#include <utility>

namespace {

// Each reading step returns false on failure and true otherwise, so the parser chains steps with
// || and stops at the first that fails. The text is held by reference and must outlive the reader.
class reader {
 public:
  explicit reader(const std::string &text) : text_(text) {}

  // Returns false so that a caller can return the rejection directly. A later rejection leaves the
  // first message in place. The byte given is where the cursor stands, which after a consumed
  // label is past it.
  bool reject(const std::string &what) {
    if (error_.empty()) error_ = what + " at byte " + std::to_string(pos_);
    return false;
  }
  const std::string &error() const { return error_; }
  bool at_end() const { return pos_ == text_.size(); }
  // Near the end compare sees only the shorter rest, which is unequal. It would throw if the
  // cursor passed the end, so pos_ must never exceed the size.
  bool looking_at(const char *s) const { return text_.compare(pos_, strlen_(s), s) == 0; }
  bool expect(const char *s) {
    if (!looking_at(s)) return reject(std::string("expected \"") + s + "\"");
    pos_ += strlen_(s);
    return true;
  }
  // Text up to `stop`, which is consumed.
  bool until(const char *stop, std::string *out) {
    const size_t at = text_.find(stop, pos_);
    if (at == std::string::npos) return reject(std::string("no \"") + stop + "\"");
    *out = text_.substr(pos_, at - pos_);
    pos_ = at + strlen_(stop);
    return true;
  }
  // "{...}" with balanced braces inside; the outer pair is not kept.
  bool braced(std::string *out) {
    // On "{a{b}c}" the count goes 1, 2, 1, 0 and the label is "a{b}c".
    if (!expect("{")) return false;
    int open = 1;
    const size_t start = pos_;
    for (; pos_ < text_.size(); pos_++) {
      if (text_[pos_] == '{') open++;
      if (text_[pos_] == '}' && --open == 0) {
        *out = text_.substr(start, pos_ - start);
        // The return skips the loop's own increment, so the closing brace is stepped over here.
        pos_++;
        return true;
      }
    }
    return reject("unbalanced label");
  }

 private:
  static size_t strlen_(const char *s) { return std::char_traits<char>::length(s); }
  const std::string &text_;
  size_t pos_ = 0;
  std::string error_;
};

// The early exit refuses "}{", whose braces cancel out but close before they open.
bool balanced(const std::string &label) {
  int open = 0;
  for (char c : label) {
    if (c == '{') open++;
    if (c == '}' && --open < 0) return false;
  }
  return open == 0;
}

// Each pstree waits for its two children; a frame counts those read so far.
struct frame {
  // An index rather than a pointer, because adding nodes may move the vector's storage.
  int node;
  int children = 0;
};

class parser {
 public:
  explicit parser(const std::string &text) : in_(text) {}

  // Good for one call, since the tree is moved out. A failed parse drops the partial nodes, but
  // separations already read stay.
  pst_tree run() {
    if (!parse()) {
      tree_.ok = false;
      tree_.error = in_.error();
      tree_.nodes.clear();
    }
    return std::move(tree_);
  }

 private:
  bool parse() {
    if (in_.looking_at("\\Tn")) return empty_tree();
    if (!in_.expect("\\pstree[levelsep=") || !in_.until(", treesep=", &tree_.levelsep) ||
        !in_.until("]", &tree_.treesep))
      return false;
    std::string label;
    if (!in_.braced(&label) || !in_.expect("{\n")) return false;
    std::vector<frame> open{{add_node(label)}};
    // Each turn either closes the innermost pstree or reads one child of it. For a root with the
    // children "b " and "\Tn " the count goes 0, 1, 2, then the closing is read and the stack
    // empties.
    while (!open.empty()) {
      if (open.back().children == 2) {
        if (!close(open.back(), open.size() == 1)) return false;
        open.pop_back();
        continue;
      }
      if (!child(&open)) return false;
    }
    if (!in_.at_end()) return in_.reject("text after the drawing");
    tree_.ok = true;
    return true;
  }

  bool empty_tree() {
    in_.expect("\\Tn");
    if (in_.at_end()) {
      tree_.style = pst_style::shape;
    } else {
      if (!in_.expect("\n")) return false;
      tree_.style = pst_style::search_tree;
      if (!in_.at_end()) return in_.reject("text after the empty tree");
    }
    tree_.ok = true;
    return true;
  }

  // Returns the new node's index; the root is added first and so gets 0.
  int add_node(const std::string &label) {
    tree_.nodes.push_back({label});
    return (int)tree_.nodes.size() - 1;
  }

  // The first call fills the left side, the second the right. An empty child passes -1 and still
  // counts.
  void attach(frame *parent, int node) {
    pst_node &p = tree_.nodes[parent->node];
    (parent->children == 0 ? p.left : p.right) = node;
    parent->children++;
  }

  bool child(std::vector<frame> *open) {
    frame *parent = &open->back();
    // Tested before the leaf case, which would otherwise take "\Tn" as a label.
    if (in_.looking_at("\\Tn ")) {
      in_.expect("\\Tn ");
      attach(parent, -1);
      return true;
    }
    std::string label;
    if (in_.looking_at("\\pstree{")) {
      if (!in_.expect("\\pstree") || !in_.braced(&label) || !in_.expect("{\n"))
        return false;
      const int node = add_node(label);
      // Must come before the push, which may move the frames and leave parent dangling.
      attach(parent, node);
      open->push_back({node});
      return true;
    }
    if (in_.looking_at("\n") || in_.looking_at("}")) return in_.reject("missing child");
    if (!in_.until(" ", &label)) return false;
    // A line feed here means the search for a space ran past the end of the line.
    if (label.empty() || label.find('\n') != std::string::npos || !balanced(label))
      return in_.reject("bad leaf label \"" + label + "\"");
    attach(parent, add_node(label));
    return true;
  }

  // The closing of a pstree; the first one fixes the style for the rest.
  // Only the root may have two empty children: both writers draw any other
  // childless node as a leaf.
  bool close(const frame &f, bool outermost) {
    const pst_node &node = tree_.nodes[f.node];
    if (!outermost && node.left < 0 && node.right < 0)
      return in_.reject("a nested pstree without children");
    pst_style style;
    if (in_.looking_at("\n}"))
      style = pst_style::shape;
    else if (in_.looking_at("}\n"))
      style = pst_style::search_tree;
    else
      return in_.reject("expected a closing");
    // The flag is needed because style starts out as shape, which cannot be told from a style
    // already read.
    if (style_known_ && style != tree_.style)
      return in_.reject("closings of both styles");
    style_known_ = true;
    tree_.style = style;
    return in_.expect(style == pst_style::shape ? "\n}" : "}\n");
  }

  reader in_;
  pst_tree tree_;
  bool style_known_ = false;
};

}  // namespace

pst_tree parse_pst(const std::string &text) {
  return parser(text).run();
}

// Counts levels, so a lone root gives 1 and the empty tree 0.
int pst_tree::height() const {
  int best = 0;
  std::vector<std::pair<int, int>> stack;
  if (!nodes.empty()) stack.push_back({0, 0});
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    best = std::max(best, depth + 1);
    if (nodes[node].left >= 0) stack.push_back({nodes[node].left, depth + 1});
    if (nodes[node].right >= 0) stack.push_back({nodes[node].right, depth + 1});
  }
  return best;
}

// A root with two leaves gives 0 + 1 + 1 = 2. The sum is wide because a chain of 100000 nodes
// already gives 4999950000.
long long pst_tree::ipl() const {
  long long sum = 0;
  std::vector<std::pair<int, int>> stack;
  if (!nodes.empty()) stack.push_back({0, 0});
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    sum += depth;
    if (nodes[node].left >= 0) stack.push_back({nodes[node].left, depth + 1});
    if (nodes[node].right >= 0) stack.push_back({nodes[node].right, depth + 1});
  }
  return sum;
}

// The stack holds the nodes whose left side is still being walked. Root a with leaves b and c
// pushes a and b, then yields b, a, c.
std::vector<std::string> pst_tree::inorder_labels() const {
  std::vector<std::string> labels;
  std::vector<int> stack;
  int node = nodes.empty() ? -1 : 0;
  while (node >= 0 || !stack.empty()) {
    for (; node >= 0; node = nodes[node].left) stack.push_back(node);
    node = stack.back();
    stack.pop_back();
    labels.push_back(nodes[node].label);
    node = nodes[node].right;
  }
  return labels;
}
