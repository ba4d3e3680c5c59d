// The two drawers: the exact bytes of chosen trees (shapes driven by chosen
// random values, search trees built by insert_array), the label formats,
// failing streams, and random drawings read back by an independent parser.
#include <stdio.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bin-tree.h"
#include "memory_stream.h"
#include "pst_parse.h"
#include "scripted_rand.h"
#include "vestrel-record.h"

namespace {

const std::string kDot = "\\Tc*{2pt}";

struct shape_drawing {
  std::string text;
  int height = -2, ipl = -2;
};

shape_drawing draw_shape(int n, const std::string &levelsep = "5mm",
                         const std::string &treesep = "5mm",
                         const std::string &label = kDot) {
  memory_stream out;
  shape_drawing d;
  draw_random_tree(n, &d.height, &d.ipl, levelsep.c_str(), treesep.c_str(), label.c_str(),
                   out.file());
  d.text = out.text();
  return d;
}

std::string opening(const std::string &label, const std::string &sep = "5mm") {
  return "\\pstree[levelsep=" + sep + ", treesep=" + sep + "]{" + label + "}{\n";
}

class ShapeDrawing : public ::testing::Test {
 protected:
  void TearDown() override {
    deinit_bin_tree_gen();
    unscript_rand();
  }
  static void build(int n) { ASSERT_EQ(init_bin_tree_gen(n), 1); }
  static shape_drawing scripted(int n, const std::vector<int> &values, int then = 0) {
    script_rand(values, then);
    return draw_shape(n);
  }
};

// Three nodes, root split 0, then split 1 in the two-node right subtree.
TEST_F(ShapeDrawing, ThreeNodeExample) {
  build(3);
  const shape_drawing d = scripted(3, {0, 32767});
  EXPECT_EQ(d.text,
            opening(kDot) + "\\Tn \\pstree{" + kDot + "}{\n" + kDot + " \\Tn \n}\n}");
  EXPECT_EQ(d.height, 3);
  EXPECT_EQ(d.ipl, 3);
  EXPECT_EQ(scripted_draws(), 2);
}

TEST_F(ShapeDrawing, TwoNodesSplitAtHalfTheRange) {
  build(2);
  const std::string left_empty = opening(kDot) + "\\Tn " + kDot + " \n}";
  const std::string right_empty = opening(kDot) + kDot + " \\Tn \n}";
  const struct {
    int r;
    const std::string &text;
  } cases[] = {
      {0, left_empty}, {16383, left_empty}, {16384, right_empty}, {32767, right_empty}};
  for (const auto &c : cases) {
    const shape_drawing d = scripted(2, {c.r});
    EXPECT_EQ(d.text, c.text) << c.r;
    EXPECT_EQ(d.height, 2);
    EXPECT_EQ(d.ipl, 1);
    EXPECT_EQ(scripted_draws(), 1);
  }
}

// u = 2/7 equals entry 0 of the table of size 11: the root scan passes over
// it (split 1: a one-node left subtree), the split search below the root and
// the sampler stop at it (split 0).  Every later value 0 gives splits 0.
TEST_F(ShapeDrawing, RootScanBreaksExactTiesTheOtherWay) {
  build(12);
  shape_drawing d = scripted(11, {9362});
  pst_tree tree = parse_pst(d.text);
  ASSERT_TRUE(tree.ok) << tree.error;
  ASSERT_GE(tree.nodes[0].left, 0);
  const pst_node &left = tree.nodes[tree.nodes[0].left];
  EXPECT_EQ(left.left, -1);
  EXPECT_EQ(left.right, -1);
  EXPECT_EQ(d.height, 10);           // the root, then a path of 9 to the right
  EXPECT_EQ(d.ipl, 1 + 9 * 10 / 2);  // the leaf at depth 1, the path at 1..9
  EXPECT_EQ(scripted_draws(), 9);

  script_rand({9362});
  int height, ipl;
  random_tree_params(11, &height, &ipl);
  EXPECT_EQ(height, 11);  // split 0 at the root: a path
  EXPECT_EQ(ipl, 55);

  // A subtree of 11 below the root: root of 12 splits 0, then r = 9362.
  d = scripted(12, {0, 9362});
  EXPECT_EQ(d.height, 12);
  EXPECT_EQ(d.ipl, 66);
  std::string path = opening(kDot);
  for (int i = 0; i < 10; i++) path += "\\Tn \\pstree{" + kDot + "}{\n";
  path += "\\Tn " + kDot + " ";
  for (int i = 0; i < 11; i++) path += "\n}";
  EXPECT_EQ(d.text, path);
}

TEST_F(ShapeDrawing, RootScanTiesOfOtherSizes) {
  build(2341);
  const struct {
    int size, r;
  } cases[] = {{47, 8456}, {109, 8305}, {227, 8246}, {529, 8215}, {2341, 8197}};
  for (const auto &c : cases) {
    const shape_drawing d = scripted(c.size, {c.r});
    const pst_tree tree = parse_pst(d.text);
    ASSERT_TRUE(tree.ok) << tree.error;
    const pst_node &left = tree.nodes[tree.nodes[0].left];
    EXPECT_TRUE(left.left < 0 && left.right < 0) << c.size;
    EXPECT_EQ(d.height, c.size - 1) << c.size;
    // One step above the entry, both take split 1.
    const shape_drawing above = scripted(c.size, {c.r + 1});
    EXPECT_EQ(above.height, c.size - 1) << c.size;
  }
}

// u = 1.0 at the root puts every other node on the left; its empty right
// subtree is written last.  With 1.0 throughout the shape is a left path.
TEST_F(ShapeDrawing, FullRangeValueFillsTheLeftSubtree) {
  build(40);
  for (int n : {2, 3, 17, 40}) {
    const shape_drawing d = scripted(n, {}, 32767);
    const std::string end = "\\Tn \n}";
    ASSERT_GE(d.text.size(), end.size());
    EXPECT_EQ(d.text.substr(d.text.size() - end.size()), end) << n;
    const pst_tree tree = parse_pst(d.text);
    ASSERT_TRUE(tree.ok) << tree.error;
    EXPECT_EQ(tree.nodes[0].right, -1);
    EXPECT_EQ((int)tree.nodes.size(), n);
    EXPECT_EQ(d.height, n);
    EXPECT_EQ(d.ipl, n * (n - 1) / 2);
    EXPECT_EQ(scripted_draws(), n - 1);
  }
  const shape_drawing d = scripted(3, {32767});
  EXPECT_EQ(d.text,
            opening(kDot) + "\\pstree{" + kDot + "}{\n\\Tn " + kDot + " \n}\\Tn \n}");
}

// Percent signs in any of the three texts reach the stream unchanged.
TEST_F(ShapeDrawing, TextsAreNeverFormats) {
  build(2);
  script_rand({0});
  const shape_drawing d = draw_shape(2, "%s", "%n%%", "%d%s%n");
  EXPECT_EQ(d.text, "\\pstree[levelsep=%s, treesep=%n%%]{%d%s%n}{\n\\Tn %d%s%n \n}");
}

// A full device fails every write; the drawing still runs to its end.
TEST_F(ShapeDrawing, FailingStreamStillStoresTheMeasures) {
  build(300);
  srand(5);
  const shape_drawing expected = draw_shape(300);
  FILE *full = fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  srand(5);
  int height = -2, ipl = -2;
  draw_random_tree(300, &height, &ipl, "5mm", "5mm", kDot.c_str(), full);
  EXPECT_EQ(height, expected.height);
  EXPECT_EQ(ipl, expected.ipl);
  EXPECT_NE(fflush(full), 0);
  fclose(full);
}

TEST_F(ShapeDrawing, CallsOutsideTheOrder) {
  script_rand({});
  shape_drawing d = draw_shape(2);  // no table held
  EXPECT_EQ(d.text, "");
  EXPECT_EQ(d.height, -1);
  EXPECT_EQ(d.ipl, -1);
  d = draw_shape(0);
  EXPECT_EQ(d.text, "\\Tn");
  EXPECT_EQ(d.height, 0);
  EXPECT_EQ(d.ipl, 0);
  d = draw_shape(1);
  EXPECT_EQ(d.text, opening(kDot) + "\\Tn \\Tn \n}");
  EXPECT_EQ(d.height, 1);
  EXPECT_EQ(d.ipl, 0);
  build(5);
  for (int n : {6, -1}) {
    d = draw_shape(n);
    EXPECT_EQ(d.text, "") << n;
    EXPECT_EQ(d.height, -1);
  }
  EXPECT_EQ(scripted_draws(), 0);
}

// Random values from a fixed generator: the drawing read back has n nodes,
// the stored measures, one draw per pstree opening, and the shape the
// sampler gives for the same values unless the root's value ties an entry.
TEST_F(ShapeDrawing, RandomDrawingsReadBack) {
  build(600);
  std::mt19937 gen(20261218);
  for (int n : {2, 3, 4, 7, 11, 30, 101, 600}) {
    for (int round = 0; round < 25; round++) {
      std::vector<int> values(n);
      for (int &v : values) v = (int)(gen() % 32768);
      if (round == 0) values[0] = 32767;
      const shape_drawing d = scripted(n, values);
      const long draws = scripted_draws();
      const pst_tree tree = parse_pst(d.text);
      ASSERT_TRUE(tree.ok) << tree.error;
      ASSERT_EQ(tree.style, pst_style::shape);
      ASSERT_EQ((int)tree.nodes.size(), n);
      int inner = 0;
      for (const pst_node &node : tree.nodes) {
        ASSERT_EQ(node.label, kDot);
        inner += node.left >= 0 || node.right >= 0;
      }
      EXPECT_EQ(draws, inner);
      EXPECT_EQ(d.height, tree.height());
      EXPECT_EQ(d.ipl, tree.ipl());
      EXPECT_EQ(tree.levelsep, "5mm");

      std::vector<double> t(n);
      ASSERT_EQ(bin_tree_split_table(n, t.data()), 1);
      bool tie = false;
      for (int k = 0; k < n; k++) tie |= t[k] == values[0] / 32767.0;
      if (tie) continue;
      script_rand(values);
      int height, ipl;
      random_tree_params(n, &height, &ipl);
      EXPECT_EQ(height, d.height);
      EXPECT_EQ(ipl, d.ipl);
      EXPECT_EQ(scripted_draws(), draws);
    }
  }
}

// ---- search trees ----

class TreeDrawing : public ::testing::Test {
 protected:
  void SetUp() override { t = init_bst(64); }
  void TearDown() override { destroy_bst(t); }
  std::string draw(const std::vector<int> &keys, int control_seq = 1,
                   const std::string &node_type = "%d", const std::string &sep = "5mm") {
    insert_array(t, (int)keys.size(), keys.data());
    memory_stream out;
    draw_bst(t, control_seq, node_type.c_str(), sep.c_str(), sep.c_str(), out.file());
    return out.text();
  }
  bst_record *t = nullptr;
};

TEST_F(TreeDrawing, Examples) {
  const struct {
    const char *what;
    std::vector<int> keys;
    int control_seq;
    std::string node_type, sep, text;
  } cases[] = {
      {"root with two leaves",
       {1, 0, 2},
       1,
       "%d",
       "5mm",
       "\\pstree[levelsep=5mm, treesep=5mm]{1}{\n0 2 }\n"},
      {"a path of right children",
       {0, 1, 2},
       1,
       "%d",
       "5mm",
       "\\pstree[levelsep=5mm, treesep=5mm]{0}{\n\\Tn \\pstree{1}{\n\\Tn 2 }\n}\n"},
      {"a single key",
       {0},
       1,
       "%d",
       "5mm",
       "\\pstree[levelsep=5mm, treesep=5mm]{0}{\n\\Tn \\Tn }\n"},
      {"a fixed label",
       {1, 0, 2},
       0,
       kDot,
       "5mm",
       "\\pstree[levelsep=5mm, treesep=5mm]{" + kDot + "}{\n" + kDot + " " + kDot +
           " }\n"},
      {"an inner node with only a left child",
       {5, 3, 2, 8},
       1,
       "%d",
       "5mm",
       "\\pstree[levelsep=5mm, treesep=5mm]{5}{\n\\pstree{3}{\n2 \\Tn }\n8 }\n"},
      {"an inner node with only a right child",
       {5, 3, 4},
       1,
       "%d",
       "5mm",
       "\\pstree[levelsep=5mm, treesep=5mm]{5}{\n\\pstree{3}{\n\\Tn 4 }\n\\Tn }\n"},
      {"a fixed label with a percent sign is not a format",
       {1, 0},
       0,
       "%d",
       "5mm",
       "\\pstree[levelsep=5mm, treesep=5mm]{%d}{\n%d \\Tn }\n"},
      {"negative keys keep their sign",
       {-7, -12},
       1,
       "%d",
       "5mm",
       "\\pstree[levelsep=5mm, treesep=5mm]{-7}{\n-12 \\Tn }\n"},
      {"empty separations stay empty",
       {4},
       1,
       "%d",
       "",
       "\\pstree[levelsep=, treesep=]{4}{\n\\Tn \\Tn }\n"},
      {"an empty tree", {}, 1, "%d", "5mm", "\\Tn\n"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(draw(c.keys, c.control_seq, c.node_type, c.sep), c.text) << c.what;
  }
}

TEST_F(TreeDrawing, DrawingOnlyReadsTheTree) {
  const std::string first = draw({3, 1, 4, 1, 5, 9, 2, 6});
  const int height = get_bst_height(t), ipl = get_bst_ipl(t);
  memory_stream again;
  draw_bst(t, 1, "%d", "5mm", "5mm", again.file());
  EXPECT_EQ(again.text(), first);
  EXPECT_EQ(get_bst_height(t), height);
  EXPECT_EQ(get_bst_ipl(t), ipl);
}

// A label format reaches the formatter only with exactly one int conversion;
// anything else is written verbatim.  Keys 1, 0, 2 give the labels of 10 and
// of -3 in the second case of each pair below.
TEST_F(TreeDrawing, LabelFormats) {
  const struct {
    std::string format, label;
  } cases[] = {
      {"%d", "10"},
      {"%5d", "   10"},
      {"%-03d", "10 "},
      {"%x", "a"},
      {"%#X", "0XA"},
      {"%#o", "012"},
      {"%+.3i", "+010"},
      {"%o", "12"},
      {"%%%d", "%10"},
      {"k%dx", "k10x"},
      {"%d%%", "10%"},
      {"%s", "%s"},
      {"%n", "%n"},
      {"%d%d", "%d%d"},
      {"%*d", "%*d"},
      {"%ld", "%ld"},
      {"%hhd", "%hhd"},
      {"%", "%"},
      {"ab%", "ab%"},
      {"%%", "%%"},
      {"plain", "plain"},
      {"%1000d", "%1000d"},
      {"%.300d", "%.300d"},
      {"%255d", "%255d"},
      {"%254d", std::string(252, ' ') + "10"},
      {"%f", "%f"},
      {"%c", "%c"},
      {"%p", "%p"},
      {"%1$d", "%1$d"},
      // '#' is defined for o, x and X alone: with d, i or u the label is verbatim
      {"%#x", "0xa"},
      {"%#d", "%#d"},
      {"%#5i", "%#5i"},
      {"%-#u", "%-#u"},
  };
  for (const auto &c : cases) {
    const std::string text = draw({10}, 1, c.format);
    EXPECT_EQ(text,
              "\\pstree[levelsep=5mm, treesep=5mm]{" + c.label + "}{\n\\Tn \\Tn }\n")
        << c.format;
  }
  // Unsigned conversions see the key's bits; leaves use the shared buffer.
  EXPECT_EQ(draw({1, -1}, 1, "%x"),
            "\\pstree[levelsep=5mm, treesep=5mm]{1}{\nffffffff \\Tn }\n");
}

// A formatted label is cut at 254 characters, for the root and for the rest.
TEST_F(TreeDrawing, LongLabelsAreCut) {
  const auto cut = [](const std::string &key) {
    return std::string(254 - key.size(), ' ') + key;
  };
  const std::string text = draw({123456, 5, 200000}, 1, "%254dxyz");
  EXPECT_EQ(text, "\\pstree[levelsep=5mm, treesep=5mm]{" + cut("123456") + "}{\n" +
                      cut("5") + " " + cut("200000") + " }\n");
  const std::string precision = draw({-5}, 1, "%.254d");
  EXPECT_EQ(precision, "\\pstree[levelsep=5mm, treesep=5mm]{-" + std::string(253, '0') +
                           "}{\n\\Tn \\Tn }\n");
}

// A stream that fails every write leaves the tree as it was built: the walk
// keeps its stack in the record, beside the nodes it reads, and a node or
// link it disturbed would show in the next drawing of the same tree.
TEST_F(TreeDrawing, FailingStreamLeavesTheTreeAsBuilt) {
  bst_record *big = init_bst(2000);
  srand(11);
  gen_random_bst(big);
  memory_stream before;
  draw_bst(big, 1, "%d", "5mm", "5mm", before.file());
  FILE *full = fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  setvbuf(full, nullptr, _IONBF, 0);
  draw_bst(big, 1, "%d", "5mm", "5mm", full);
  EXPECT_TRUE(ferror(full)) << "the writes failed";
  fclose(full);
  memory_stream after;
  draw_bst(big, 1, "%d", "5mm", "5mm", after.file());
  EXPECT_EQ(after.text(), before.text());
  destroy_bst(big);
}

// Parsed back, a drawing of a random tree is that tree, node for node.
void expect_same_tree(const pst_tree &parsed, const bst_record *t) {
  ASSERT_TRUE(parsed.ok) << parsed.error;
  ASSERT_EQ(parsed.style, pst_style::search_tree);
  ASSERT_EQ((int)parsed.nodes.size(), t->next_free);
  std::vector<std::pair<int, const bst_node *>> stack{{0, t->root}};
  while (!stack.empty()) {
    const auto [index, node] = stack.back();
    stack.pop_back();
    ASSERT_EQ(index < 0, node == nullptr);
    if (node == nullptr) continue;
    const pst_node &p = parsed.nodes[index];
    ASSERT_EQ(p.label, std::to_string(node->key));
    stack.push_back({p.left, node->left});
    stack.push_back({p.right, node->right});
  }
  EXPECT_EQ(parsed.height(), t->height);
  EXPECT_EQ(parsed.ipl(), t->ipl);
}

TEST(TreeDrawingProperties, RandomTreesReadBack) {
  for (int n : {1, 2, 3, 5, 16, 100, 1000}) {
    bst_record *t = init_bst(n);
    for (unsigned seed = 1; seed <= 30; seed++) {
      srand(seed);
      gen_random_bst(t);
      memory_stream out;
      draw_bst(t, 1, "%d", "1cm", "2mm", out.file());
      const pst_tree parsed = parse_pst(out.text());
      expect_same_tree(parsed, t);
      EXPECT_EQ(parsed.levelsep, "1cm");
      EXPECT_EQ(parsed.treesep, "2mm");
    }
    destroy_bst(t);
  }
}

// A path of 20,000 keys: the walk needs no deep recursion.
TEST(TreeDrawingProperties, LongPath) {
  const int n = 20000;
  bst_record *t = init_bst(n);
  std::vector<int> keys(n);
  for (int i = 0; i < n; i++) keys[i] = n - i;
  insert_array(t, n, keys.data());
  memory_stream out;
  draw_bst(t, 1, "%d", "5mm", "5mm", out.file());
  expect_same_tree(parse_pst(out.text()), t);
  destroy_bst(t);
}

// The parser itself refuses what neither writer produces.
TEST(PstParse, RefusesMalformedText) {
  const std::string good = "\\pstree[levelsep=5mm, treesep=5mm]{1}{\n0 2 }\n";
  ASSERT_TRUE(parse_pst(good).ok);
  for (const std::string &bad : {
           std::string(""),
           good.substr(0, good.size() - 1),
           good + "x",
           std::string("\\pstree[levelsep=5mm, treesep=5mm]{1}{\n0 }\n"),
           std::string("\\pstree[levelsep=5mm, treesep=5mm]{1}{\n\\pstree{2}{\n\\Tn \\Tn "
                       "}\n\\Tn }\n"),
           std::string("\\pstree[levelsep=5mm, treesep=5mm]{1}{\n\\pstree{2}{\n3 \\Tn "
                       "}\n\\Tn \n}"),
           std::string("\\Tn\n\n"),
       }) {
    EXPECT_FALSE(parse_pst(bad).ok) << bad;
  }
  EXPECT_TRUE(parse_pst("\\Tn").ok);
  EXPECT_TRUE(parse_pst("\\Tn\n").ok);
}

}  // namespace
