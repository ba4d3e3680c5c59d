/* Fuzz target: the node labels of draw_bst.  The first input byte picks one
 * of three small trees (a lone node, a tree with inner nodes of one child on
 * either side, a full tree), the rest is the node label, drawn once as a
 * format (control_seq 1) and once verbatim (control_seq 0) into a memory
 * stream.  Each drawing must equal, byte for byte, the one written here from
 * the drawer's contract: a label format holds exactly one conversion d, i, o,
 * u, x or X, with flags among "-+ #0" ('#' with o, x and X only), a width and
 * a precision of at most 254,
 * "%%" standing for a percent sign, and is applied to each key with the label
 * cut at 254 characters; any other label is written verbatim.  The label is
 * at most 512 bytes; cost per input: a few formatted labels. */
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "reference_bst.h"
#include "vestrel.h"
#include "fuzz-check.h"
#include "memory_stream.h"

namespace {

constexpr size_t kMaxLabelInput = 512;
constexpr size_t kLabelLimit = 254;

enum class conversion { none, signed_int, unsigned_int };

// Reads a decimal field; false when it exceeds the label limit.
bool field_fits(const char **p) {
  unsigned long value = 0;
  while (**p >= '0' && **p <= '9') {
    value = value * 10 + (unsigned long)(*(*p)++ - '0');
    if (value > kLabelLimit) return false;
  }
  return true;
}

conversion label_format(const char *label) {
  int conversions = 0;
  conversion kind = conversion::none;
  for (const char *p = strchr(label, '%'); p != nullptr; p = strchr(p, '%')) {
    p++;
    if (*p == '%') {
      p++;
      continue;
    }
    const size_t flags = strspn(p, "-+ #0");
    const bool alternate_form = memchr(p, '#', flags) != nullptr;
    p += flags;
    if (!field_fits(&p)) return conversion::none;
    if (*p == '.') {
      p++;
      if (!field_fits(&p)) return conversion::none;
    }
    if (*p == '\0' || strchr("diouxX", *p) == nullptr) return conversion::none;
    if (alternate_form && strchr("oxX", *p) == nullptr) return conversion::none;
    kind = (*p == 'd' || *p == 'i') ? conversion::signed_int : conversion::unsigned_int;
    conversions++;
    p++;
  }
  return conversions == 1 ? kind : conversion::none;
}

// The label is the fuzzer's text, used as a format only where the
// reference check above found it safe with the one int argument given.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string expected_label(const char *label, conversion kind, int key) {
  if (kind == conversion::none) return label;
  std::vector<char> text(4096);
  // The label is short enough that its widths and literal text fit easily.
  int length = kind == conversion::signed_int
                   ? snprintf(text.data(), text.size(), label, key)
                   : snprintf(text.data(), text.size(), label, (unsigned)key);
  expect(length >= 0 && (size_t)length < text.size());
  std::string formatted(text.data(), (size_t)length);
  if (formatted.size() > kLabelLimit) formatted.resize(kLabelLimit);
  return formatted;
}
#pragma GCC diagnostic pop

void expected_subtree(const std::vector<ref_node> &tree, int at, const char *label,
                      conversion kind, std::string *out) {
  if (at < 0) {
    *out += "\\Tn ";
    return;
  }
  const ref_node &node = tree[at];
  const std::string text = expected_label(label, kind, node.key);
  if (node.left < 0 && node.right < 0) {
    *out += text + " ";
    return;
  }
  *out += "\\pstree{" + text + "}{\n";
  expected_subtree(tree, node.left, label, kind, out);
  expected_subtree(tree, node.right, label, kind, out);
  *out += "}\n";
}

std::string expected_drawing(const std::vector<ref_node> &tree, const char *label,
                             conversion kind) {
  std::string out = "\\pstree[levelsep=5mm, treesep=5mm]{" +
                    expected_label(label, kind, tree[0].key) + "}{\n";
  expected_subtree(tree, tree[0].left, label, kind, &out);
  expected_subtree(tree, tree[0].right, label, kind, &out);
  return out + "}\n";
}

std::string drawing(bst_record *t, int control_seq, const char *label) {
  memory_stream stream;
  expect(stream.file() != nullptr);
  draw_bst(t, control_seq, label, "5mm", "5mm", stream.file());
  return stream.text();
}

const std::vector<int> kTrees[] = {
    {INT_MIN},
    // 0 over INT_MIN (right child -1) and INT_MAX (left chain 7, 3, then 5 right)
    {0, INT_MIN, INT_MAX, -1, 7, 3, 5},
    {4, 2, 6, 1, 3, 5, 7},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const std::vector<int> &keys = kTrees[data[0] % 3];
  const std::string label((const char *)data + 1,
                          strnlen((const char *)data + 1,
                                  size - 1 < kMaxLabelInput ? size - 1 : kMaxLabelInput));

  bst_record *t = init_bst((int)keys.size());
  expect(t != nullptr);
  insert_array(t, (int)keys.size(), keys.data());
  const std::vector<ref_node> tree = reference_tree(keys.data(), (int)keys.size());

  const conversion kind = label_format(label.c_str());
  expect(drawing(t, 1, label.c_str()) == expected_drawing(tree, label.c_str(), kind));
  expect(drawing(t, 0, label.c_str()) ==
         expected_drawing(tree, label.c_str(), conversion::none));
  destroy_bst(t);
  return 0;
}
