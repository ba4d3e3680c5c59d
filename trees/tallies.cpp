/* Results lines and the tallies format of morvex; see tallies.h.  The
 * reader takes a line at a time into a fixed buffer: every valid line is
 * short (a word and at most 20 characters of digits), so a longer one is
 * refused without being stored.  Cost: linear in the input; memory: the two
 * tables, 16 bytes an entry. */
#include "tallies.h"

#include <limits.h>
#include <string.h>

#include "memory-budget.h"
#include "morvex-texts.h"

// Prints a run's averages and tally lines to standard output, and parses the same tally format
// back from a stream under strict checks. read_tallies clears the result, checks the opening line
// and hands over to read_record, which takes the fields in a fixed order and then, if present, the
// two tables. All parsing shares one line_reader whose buffer holds only the latest line, so its
// text must be used before next_line runs again. A failure leaves its message in *why and the
// caller's line counter at the last line read.
const char kTallyHeightsLine[] = "heights\n";
const char kTallyIplsLine[] = "ipls\n";
const char kTallyEndLine[] = "end\n";

void print_averages(double height_sum, double ipl_sum, double trees, int nodes) {
  // Widened before doubling: 2 * nodes leaves the int range from 1073741824 nodes on.
  const double two_n = (double)(2 * (int64_t)nodes);
  printf(morvex_text::kMeanHeight, height_sum / trees);
  printf(morvex_text::kMeanIpl, ipl_sum / trees);
  printf(morvex_text::kMeanEpl, ipl_sum / trees + two_n);
}

void print_table_entry(int64_t value, int64_t count) {
  printf("%lld %lld\n", (long long)value, (long long)count);
}

void write_tally_header(const run_tallies &t) {
  printf("morvex-tallies 1\nkind %c\nnodes %d\ntrees %d\nseed %d\n", t.kind, t.nodes,
         t.trees, t.seed);
  printf("height-sum %lld\nipl-sum %lld\n", (long long)t.height_sum,
         (long long)t.ipl_sum);
}

namespace {

// One line of a record, without its line feed.
struct line_reader {
  FILE *in;
  // Points at the caller's counter, so numbering runs on across successive records of one stream.
  long *number;
  std::string *why;
  char text[64];
};

enum class got { line, end_of_input, bad };

got next_line(line_reader *r) {
  if (fgets(r->text, sizeof r->text, r->in) == nullptr) return got::end_of_input;
  ++*r->number;
  const size_t length = strlen(r->text);
  // Length 0 comes from a line that starts with a NUL byte; it is tested first because length - 1
  // would wrap round.
  if (length == 0 || r->text[length - 1] != '\n') {
    *r->why = feof(r->in) ? "the record is cut short (no line feed)" : "line too long";
    return got::bad;
  }
  r->text[length - 1] = '\0';
  if (memchr(r->text, '\0', length - 1) != nullptr) {
    *r->why = "a NUL byte in the line";
    return got::bad;
  }
  return got::line;
}

// A decimal integer as the writer prints it: "0", or an optional minus and
// digits without a leading zero; false for anything else or past 64 bits.
bool parse_integer(const char *text, int64_t *value) {
  const bool negative = *text == '-';
  const char *digits = negative ? text + 1 : text;
  if (digits[0] < '0' || digits[0] > '9') return false;
  if (digits[0] == '0' && (digits[1] != '\0' || negative)) return false;
  uint64_t magnitude = 0;
  // The negative side reaches one further, since INT64_MIN has the magnitude 2^63.
  const uint64_t limit = negative ? (uint64_t)INT64_MAX + 1 : (uint64_t)INT64_MAX;
  for (const char *p = digits; *p != '\0'; p++) {
    if (*p < '0' || *p > '9') return false;
    const unsigned digit = (unsigned)(*p - '0');
    // Tested before multiplying, so magnitude never passes the limit. With limit
    // 9223372036854775807 and magnitude 922337203685477580, digit 7 gives a bound of
    // 922337203685477580 and passes, while digit 8 gives 922337203685477579 and is refused.
    if (magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  *value = negative ? (int64_t)(0 - magnitude) : (int64_t)magnitude;
  return true;
}

// The constant false lets a caller store the message and give up in one return statement.
bool fail_with(line_reader *r, const std::string &why) {
  *r->why = why;
  return false;
}

// The next line, which must be "<name> <integer>" with the integer in
// [low, high].
bool read_field(line_reader *r, const char *name, int64_t low, int64_t high,
                int64_t *value) {
  const got g = next_line(r);
  if (g == got::end_of_input)
    return fail_with(r, std::string("the record is cut short before '") + name + "'");
  if (g == got::bad) return false;
  const size_t name_length = strlen(name);
  // The character after the name is looked at only once the whole name has matched, so a shorter
  // line is not read past its end.
  if (strncmp(r->text, name, name_length) != 0 || r->text[name_length] != ' ')
    return fail_with(
        r, std::string("expected '") + name + " <number>', not '" + r->text + "'");
  // parse_integer writes *value only on success, so the range tests must come after it.
  if (!parse_integer(r->text + name_length + 1, value) || *value < low || *value > high)
    return fail_with(r, std::string("'") + name + "' wants a whole number from " +
                            std::to_string(low) + " to " + std::to_string(high) +
                            ", not '" + (r->text + name_length + 1) + "'");
  return true;
}

bool push_entry(line_reader *r, std::vector<tally_entry> *table, tally_entry e) {
  // Asks the budget only when push_back must grow the table, and for twice the capacity plus 16
  // entries: 256 bytes for an empty table, 33024 at a capacity of 1024.
  if (table->size() == table->capacity() &&
      !memory_budget_allows((unsigned long long)(table->capacity() * 2 + 16) * sizeof e))
    return fail_with(r, "the table does not fit the memory at hand");
  table->push_back(e);
  return true;
}

// Table lines up to (and consuming) the line `closing`; checks that the
// counts add up to `trees` and the values, weighted, to `sum`.
bool read_table(line_reader *r, const char *closing, int64_t last_value, int64_t trees,
                int64_t sum, const char *what, std::vector<tally_entry> *table) {
  // 128 bits because one IPL near 2^61 times a count near 2^31 already comes to about 2^92.
  __int128 counted = 0, weighted = 0;
  for (;;) {
    const got g = next_line(r);
    if (g == got::end_of_input)
      return fail_with(r,
                       std::string("the record is cut short in its ") + what + " table");
    if (g == got::bad) return false;
    if (strcmp(r->text, closing) == 0) break;
    // Splits at the first space, so a third field as in "3 1 1" stays in the count part and fails
    // to parse.
    char *space = strchr(r->text, ' ');
    tally_entry e;
    if (space == nullptr)
      return fail_with(r, std::string("expected '<") + what + "> <count>' or '" +
                              closing + "', not '" + r->text + "'");
    *space = '\0';
    if (!parse_integer(r->text, &e.value) || !parse_integer(space + 1, &e.count))
      return fail_with(r, std::string("expected '<") + what + "> <count>', not '" +
                              r->text + " " + (space + 1) + "'");
    if (e.value < 0 || e.value > last_value)
      return fail_with(r, std::string("no tree of these nodes has the ") + what + " " +
                              std::to_string(e.value));
    // Strict order also rules out duplicates: a second 7 after a 7 is refused.
    if (!table->empty() && e.value <= table->back().value)
      return fail_with(r, std::string(what) + " values must ascend");
    if (e.count < 1 || e.count > INT_MAX)
      return fail_with(r, "a count must be from 1 to " + std::to_string(INT_MAX));
    if (!push_entry(r, table, e)) return false;
    counted += e.count;
    weighted += (__int128)e.value * e.count;
  }
  // A negative R counts as no trees; as each count is at least 1, the table must then be empty.
  if (counted != (trees > 0 ? trees : 0))
    return fail_with(r,
                     std::string("the ") + what + " counts do not add up to the trees");
  if (weighted != sum)
    return fail_with(r, std::string("the ") + what + " table does not add up to its sum");
  return true;
}

// Fills *t as it goes, so after a failure it may hold part of a record.
bool read_record(line_reader *r, run_tallies *t) {
  const got g = next_line(r);
  if (g == got::end_of_input)
    return fail_with(r, "the record is cut short before 'kind'");
  if (g == got::bad) return false;
  if (strncmp(r->text, "kind ", 5) != 0 ||
      (strcmp(r->text + 5, "b") != 0 && strcmp(r->text + 5, "p") != 0))
    return fail_with(r,
                     std::string("expected 'kind b' or 'kind p', not '") + r->text + "'");
  t->kind = r->text[5];
  int64_t nodes, trees, seed;
  // The || chain reads the fields in file order and stops at the first bad one, whose message
  // stands.
  if (!read_field(r, "nodes", t->kind == 'b' ? 2 : 1, INT_MAX, &nodes) ||
      !read_field(r, "trees", INT_MIN, INT_MAX, &trees) ||
      !read_field(r, "seed", INT_MIN, INT_MAX, &seed) ||
      !read_field(r, "height-sum", 0, INT64_MAX, &t->height_sum) ||
      !read_field(r, "ipl-sum", 0, INT64_MAX, &t->ipl_sum))
    return false;
  // These narrowings lose nothing, as read_field has held all three within the int range.
  t->nodes = (int)nodes;
  t->trees = (int)trees;
  t->seed = (int)seed;
  if (trees <= 0 && (t->height_sum != 0 || t->ipl_sum != 0))
    return fail_with(r, "non-zero sums in a record of no trees");
  const got after_sums = next_line(r);
  if (after_sums == got::end_of_input)
    return fail_with(r, "the record is cut short: no 'end'");
  if (after_sums == got::bad) return false;
  t->tables = strcmp(r->text, "heights") == 0;
  if (t->tables) {
    // The largest IPL is that of a path, with depths 0 to N - 1: 50 nodes give 50 * 49 / 2 = 1225.
    // The product is formed in 64 bits.
    const int64_t last_ipl = nodes * (nodes - 1) / 2;
    // The heights table is closed by the "ipls" line, which this call consumes, so the second call
    // starts right at the IPL entries.
    if (!read_table(r, "ipls", nodes, trees, t->height_sum, "height", &t->heights) ||
        !read_table(r, "end", last_ipl, trees, t->ipl_sum, "IPL", &t->ipls))
      return false;
  } else if (strcmp(r->text, "end") != 0) {
    return fail_with(r,
                     std::string("expected 'heights' or 'end', not '") + r->text + "'");
  }
  return true;
}

}  // namespace

tally_read_result read_tallies(FILE *in, run_tallies *t, long *line, std::string *why) {
  *t = run_tallies{};
  line_reader r{in, line, why, {}};
  const got g = next_line(&r);
  // Only here is the end of input no error; *why stays untouched. Once the opening line is read,
  // read_record treats it as a cut record.
  if (g == got::end_of_input) return TALLY_NO_MORE;
  if (g == got::bad) return TALLY_BAD;
  if (strcmp(r.text, "morvex-tallies 1") != 0) {
    *why = std::string("expected 'morvex-tallies 1' (the output of morvex -T), not '") +
           r.text + "'";
    return TALLY_BAD;
  }
  return read_record(&r, t) ? TALLY_READ : TALLY_BAD;
}
