// see run-plan.h
#include "run-plan.h"

#include <errno.h>
#include <limits.h>
#include <string.h>

#include <algorithm>

#include "formatted.h"
#include "run-plan-texts.h"
#include "tallies.h"
#include "wide-decimal.h"

namespace run_plan {

namespace {

// read_head turns the index of the word it matched straight into a mode, so its list of mode words
// has to name them in the enumerators' order and spell them as here.
const char *mode_word(mode m) {
  switch (m) {
    case mode::averages:
      return "averages";
    case mode::table:
      return "table";
    case mode::drawing:
      return "drawing";
    default:  // mode::settings
      return "settings";
  }
}

// The reader takes byte counts only up to INT64_MAX, so a larger one is written as that limit and
// the plan stays readable.
unsigned long long printed_bytes(unsigned long long bytes) {
  return bytes < (unsigned long long)INT64_MAX ? bytes : (unsigned long long)INT64_MAX;
}

// S + i wrapped to the int range in two's complement, past INT_MAX to
// INT_MIN, as the 32 bits of a seed wrap.
int part_seed(int seed, int i) {
  // The sum is taken unsigned, where wrapping is defined; a signed sum past INT_MAX would be
  // undefined behaviour.
  return (int32_t)((uint32_t)seed + (uint32_t)i);
}

}  // namespace

// A drawing, a settings query or a run without trees gives 0, a plan of a head alone. Otherwise
// there are never more parts than trees: 8 requested for 3 trees gives 3, so no part is left
// without one.
int part_count(int requested, int trees, mode m) {
  if (m != mode::averages && m != mode::table) return 0;
  if (trees < 1) return 0;
  return requested < trees ? requested : trees;
}

// The remainder goes one tree each to the first parts, so the shares add up to `trees`: 10 trees
// in 4 parts are 3, 3, 2, 2. `parts` must not be 0; write_plan's loop does not run then.
int part_trees(int trees, int parts, int i) {
  return trees / parts + (i < trees % parts ? 1 : 0);
}

void write_plan(FILE *out, const head &h, split how) {
  // ULLONG_MAX means the memory at hand is not known and keeps this word. A number has at most 19
  // digits after printed_bytes, so it fits with its terminator.
  char at_hand[24] = "unknown";
  if (h.memory_at_hand != ULLONG_MAX)
    snprintf(at_hand, sizeof at_hand, "%llu", printed_bytes(h.memory_at_hand));
  fprintf(out, run_plan_text::kHead, h.parts,
          how == split::seeds ? "seeds" : "first-trees", h.kind, h.nodes,
          mode_word(h.mode), h.tally_output ? "tallies" : "results", h.trees, h.seed,
          h.seed_given ? "option" : "clock", (unsigned long long)h.first_tree, h.threads,
          printed_bytes(h.part_memory), at_hand);
  // The running start of the next part, used by the first-trees split alone. From first tree 100,
  // shares of 3, 3, 2, 2 begin at 100, 103, 106 and 108, with no gap and no overlap.
  uint64_t first = h.first_tree;
  // A stream already in error ends the loop early; the error flag stays set for the caller to
  // find.
  for (int i = 0; i < h.parts && !ferror(out); i++) {
    const int trees = part_trees(h.trees, h.parts, i);
    if (how == split::seeds) {
      const int seed = part_seed(h.seed, i);
      fprintf(out, run_plan_text::kSeedPart, i, h.parts, trees, seed, trees, seed);
    } else {
      fprintf(out, run_plan_text::kFirstTreePart, i, h.parts, trees, h.seed,
              (unsigned long long)first, trees, h.seed, (unsigned long long)first);
      first += (uint64_t)trees;
    }
  }
}

namespace {

using namespace run_plan_text;

// With `bad` the reason is already in *why, so the caller just returns false.
enum class got { line, end, bad };

// The lines of a plan, each read whole into `text` without its line feed,
// and the reason for one that is not a line of it.
struct plan_lines {
  FILE *in;
  const std::string &name;
  std::string *why;
  long line = 0;
  std::string text;

  // Returns false in every case, so that a check can set its reason and fail in one return
  // statement.
  bool fail(const std::string &reason) {
    *why = formatted(kAt, name.c_str(), line, reason.c_str());
    return false;
  }

  got next() {
    text.clear();
    int c = getc(in);
    // Counted once a first byte is there: an empty line has a number, the end of the file has
    // none.
    if (c != EOF) line++;
    for (; c != EOF && c != '\n'; c = getc(in)) {
      // Tested before the byte is added, so a file without line feeds cannot grow `text` past the
      // limit.
      if (text.size() == kLongestPlanLine) return bad(kLineTooLong);
      // The text is later handed on through c_str(), where a NUL would hide whatever follows it.
      if (c == '\0') return bad(kNulByte);
      text.push_back((char)c);
    }
    // getc returns EOF for a read error as well as for the end, so the error is ruled out before
    // EOF is taken as the end.
    if (ferror(in)) {
      *why = formatted(kCannotRead, name.c_str(), strerror(errno));
      return got::bad;
    }
    // The last line needs its line feed too. Without this a plan cut inside a seed, 12 left of
    // 1234, would pass as whole.
    if (c == EOF) return text.empty() ? got::end : bad(kCut);
    return got::line;
  }

  got bad(const char *reason) {
    fail(reason);
    return got::bad;
  }
};

// A whole number as printf writes it, "0" or an optional minus (never
// before "0") and digits without a leading zero, within [least, most].
bool whole_number(const std::string &text, __int128 least, __int128 most,
                  __int128 *value) {
  const bool negative = !text.empty() && text[0] == '-';
  if (text == "-0") return false;
  unsigned __int128 magnitude;
  // 2^64, past every range here.
  if (!u128_parse(text.c_str() + (negative ? 1 : 0), (unsigned __int128)UINT64_MAX + 1,
                  &magnitude))
    return false;
  // Negated in 128 bits, so that LLONG_MIN, whose magnitude 2^63 does not fit a long long, can be
  // read.
  const __int128 v = negative ? -(__int128)magnitude : (__int128)magnitude;
  if (v < least || v > most) return false;
  *value = v;
  return true;
}

std::string decimal(__int128 v) {
  return v < 0 ? "-" + u128_decimal((unsigned __int128)-v) : u128_decimal(v);
}

std::string whole_numbers(__int128 least, __int128 most) {
  return formatted(kWholeNumber, decimal(least).c_str(), decimal(most).c_str());
}

// "'a', 'b' or 'c'" for the words a value is one of.
std::string one_of(const std::vector<const char *> &words) {
  std::string first;
  // Stops before the last word, which kOneOf puts after its "or"; `words` must therefore not be
  // empty.
  for (size_t i = 0; i + 1 < words.size(); i++)
    first += std::string(i == 0 ? "" : ", ") + "'" + words[i] + "'";
  return formatted(kOneOf, first.c_str(), words.back());
}

int word_index(const std::vector<const char *> &words, const std::string &word) {
  for (size_t i = 0; i < words.size(); i++)
    if (word == words[i]) return (int)i;
  return -1;
}

// The head's words, split at single spaces, taken one after the other.
struct head_words {
  plan_lines *lines;
  std::vector<std::string> words;
  size_t next = 0;

  // Past the last word this gives an empty string, so a head cut short fails at the key or value
  // it lacks.
  std::string word() { return next < words.size() ? words[next++] : std::string(); }

  bool key(const char *k) {
    const std::string w = word();
    if (w == k) return true;
    return lines->fail(formatted(kHeadKey, k, escaped_bytes(w).c_str()));
  }

  bool number(const char *k, __int128 least, __int128 most, __int128 *v) {
    if (!key(k)) return false;
    const std::string w = word();
    if (whole_number(w, least, most, v)) return true;
    return lines->fail(formatted(kHeadValue, k, whole_numbers(least, most).c_str(),
                                 escaped_bytes(w).c_str()));
  }

  // Leaves in *v the word's place in the list, which read_head maps to its setting; reordering a
  // list there changes what is read.
  bool choice(const char *k, const std::vector<const char *> &words_of, int *v) {
    if (!key(k)) return false;
    const std::string w = word();
    if ((*v = word_index(words_of, w)) >= 0) return true;
    return lines->fail(
        formatted(kHeadValue, k, one_of(words_of).c_str(), escaped_bytes(w).c_str()));
  }
};

// Gives one piece more than there are separators, empty ones included. Two spaces in a row thus
// make an empty word, which the head's checks refuse.
std::vector<std::string> split_at(const std::string &text, char at) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == at)
      parts.emplace_back();
    else
      parts.back().push_back(c);
  }
  return parts;
}

// *h and *how are set only after the whole head has passed.
bool read_head(plan_lines *lines, head *h, split *how) {
  head_words w{lines, split_at(lines->text, ' ')};
  if (w.word() != "morvex-plan") return lines->fail(kNotHead);
  const std::string version = w.word();
  // Checked before any key, so that a plan of another version is reported as that and not as a
  // wrong key.
  if (version != "1")
    return lines->fail(formatted(kVersion, escaped_bytes(version).c_str()));
  __int128 parts, nodes, trees, seed, first_tree, threads, part_memory;
  int split_word, kind, mode_word, output, seed_from;
  // The order is that of kHead, and the first check to fail ends the chain with its own reason; a
  // key added to one has to be added to the other.
  if (!w.number("parts", 0, kMaxParts, &parts) ||
      !w.choice("split", {"seeds", "first-trees"}, &split_word) ||
      !w.choice("kind", {"b", "p"}, &kind) ||
      !w.number("nodes", LLONG_MIN, LLONG_MAX, &nodes) ||
      !w.choice("mode", {"averages", "table", "drawing", "settings"}, &mode_word) ||
      !w.choice("output", {"tallies", "results"}, &output) ||
      !w.number("trees", INT_MIN, INT_MAX, &trees) ||
      !w.number("seed", INT_MIN, INT_MAX, &seed) ||
      !w.choice("seed-from", {"option", "clock"}, &seed_from) ||
      !w.number("first-tree", 0, UINT64_MAX, &first_tree) ||
      !w.number("threads", INT_MIN, INT_MAX, &threads) ||
      !w.number("part-memory", 0, INT64_MAX, &part_memory) || !w.key("memory-at-hand"))
    return false;
  const std::string at_hand = w.word();
  // What "unknown" stands for in the head, the same value write_plan turns into that word.
  __int128 at_hand_value = ULLONG_MAX;
  if (at_hand != "unknown" && !whole_number(at_hand, 0, INT64_MAX, &at_hand_value))
    return lines->fail(formatted(
        kHeadValue, "memory-at-hand",
        formatted(kOneOf, whole_numbers(0, INT64_MAX).c_str(), "unknown").c_str(),
        escaped_bytes(at_hand).c_str()));
  // A trailing space ends up here too, as one more, empty word.
  if (w.next < w.words.size()) return lines->fail(kAfterHead);
  h->parts = (int)parts;
  *how = split_word == 0 ? split::seeds : split::first_trees;
  h->kind = kind == 0 ? 'b' : 'p';
  h->nodes = (long long)nodes;
  h->mode = (mode)mode_word;
  h->tally_output = output == 0;
  h->trees = (int)trees;
  h->seed = (int)seed;
  h->seed_given = seed_from == 0;
  h->first_tree = (uint64_t)first_tree;
  h->threads = (int)threads;
  h->part_memory = (unsigned long long)part_memory;
  h->memory_at_hand = (unsigned long long)at_hand_value;
  return true;
}

// The figures after a part's name: its trees and seed, and for a split of
// first trees its first tree, each after a tab.
bool part_figures(const std::string &rest, split how) {
  // Only the form and range of the figures are checked; their values are dropped, since read_plan
  // keeps just the names.
  const std::vector<std::string> f = split_at(rest, '\t');
  __int128 v;
  if (f.size() != (how == split::seeds ? 2u : 3u)) return false;
  if (!whole_number(f[0], INT_MIN, INT_MAX, &v) ||
      !whole_number(f[1], INT_MIN, INT_MAX, &v))
    return false;
  return how == split::seeds || whole_number(f[2], 0, UINT64_MAX, &v);
}

}  // namespace

// Reads the head, then one name per part line, up to its first tab. On false, *why holds the
// reason, and the head and some names may already be filled in. An empty names_fit turns the
// memory check off.
bool read_plan(FILE *in, const std::string &name, head *h, split *how,
               std::vector<std::string> *names, std::string *why,
               const std::function<bool(unsigned long long)> &names_fit) {
  names->clear();
  plan_lines lines{in, name, why, 0, {}};
  switch (lines.next()) {
    case got::bad:
      return false;
    case got::end:
      *why = formatted(kEmpty, name.c_str());
      return false;
    case got::line:
      break;
  }
  if (!read_head(&lines, h, how)) return false;
  // The names' blocks: the vector's, and each name's own when it is past
  // the string's inner buffer.
  unsigned long long own_blocks = 0;
  for (;;) {
    const got g = lines.next();
    if (g == got::bad) return false;
    if (g == got::end) break;
    // Tested before the line is looked at, so the names never outnumber the head's parts.
    if ((long)names->size() == h->parts)
      return lines.fail(formatted(kTooManyParts, h->parts));
    const size_t tab = lines.text.find('\t');
    if (tab == 0 || tab == std::string::npos) return lines.fail(kNoName);
    const std::string rest = lines.text.substr(tab + 1);
    if (!part_figures(rest, *how))
      return lines.fail(formatted(kPartFields,
                                  *how == split::seeds ? kSeedFields : kFirstTreeFields,
                                  escaped_bytes(rest).c_str()));
    std::string part(lines.text, 0, tab);
    // A name of up to 15 characters is taken to sit inside the string object; a longer one is
    // counted with its own block and terminator.
    const unsigned long long own = part.capacity() > 15 ? part.capacity() + 1 : 0;
    // The capacity the vector will have with this name: 1, 2, 4, 8, doubling when full, so the
    // fifth name is weighed as 8 strings.
    const size_t capacity = names->size() < names->capacity()
                                ? names->capacity()
                                : std::max<size_t>(1, 2 * names->capacity());
    if (names_fit &&
        !names_fit((unsigned long long)capacity * sizeof(std::string) + own_blocks + own))
      return lines.fail(kNamesTooLarge);
    // Reserved explicitly, after names_fit has agreed, so that the vector grows to the capacity
    // just weighed and push_back does not choose another.
    if (names->capacity() < capacity) names->reserve(capacity);
    own_blocks += own;
    // Moved, so a long name keeps the block already counted instead of being copied into a second
    // one.
    names->push_back(std::move(part));
  }
  // Too many lines were refused in the loop, so a difference here means too few. A head with 0
  // parts and no lines passes.
  if ((long)names->size() != h->parts) {
    *why = formatted(kTooFewParts, name.c_str(), (long)names->size(), h->parts);
    return false;
  }
  return true;
}

}  // namespace run_plan
