/* see options.h.  Numbers follow scanf's "%d" (white space, a sign, digits
 * up to the first other character; no digits leave the setting as it was)
 * and words follow "%s" (the first word after white space), but both are
 * read by hand so that a value too large for its setting is refused
 * instead of overflowing it. */
#include "options.h"

#include <ctype.h>
#include <limits.h>
#include <string.h>

#include "decimal.h"
#include "option-reader.h"
#include "run-plan.h"

namespace {

// morvex's letters.  Flags: -d drawing, -h tables, -c label as a format,
// -T tallies, -q settings; values: -N -r -s -P numbers, -l -t -n words.
constexpr option_letters kMorvexLetters{"dhcTq", "NrsPltn", false};

enum class value_status { stored, absent, refused };

value_status read_int(const char *text, int *setting) {
  long long value;
  if (read_decimal(text, (long long)INT_MAX + 1, &value) == 0)
    return value_status::absent;
  if (value > INT_MAX || value < INT_MIN) return value_status::refused;
  *setting = (int)value;
  return value_status::stored;
}

template <size_t size>
value_status read_word(const char *text, char (&setting)[size]) {
  while (isspace((unsigned char)*text)) text++;
  size_t length = 0;
  while (text[length] != '\0' && !isspace((unsigned char)text[length])) length++;
  if (length == 0) return value_status::absent;
  if (length >= size) return value_status::refused;
  memcpy(setting, text, length);
  setting[length] = '\0';
  return value_status::stored;
}

value_status read_seed(const char *text, morvex_settings *s) {
  const value_status status = read_int(text, &s->seed);
  if (status == value_status::stored) s->seed_given = true;
  return status;
}

// -P: the parts of the plan, 1 .. run_plan::kMaxParts.
value_status read_parts(const char *text, morvex_settings *s) {
  int parts;
  const value_status status = read_int(text, &parts);
  if (status != value_status::stored) return status;
  if (parts < 1 || parts > run_plan::kMaxParts) return value_status::refused;
  s->plan_parts = parts;
  return status;
}

value_status read_value(char letter, const char *text, morvex_settings *s) {
  switch (letter) {
    case 'N':
      return read_int(text, &s->nodes);
    case 'r':
      return read_int(text, &s->trees);
    case 's':
      return read_seed(text, s);
    case 'P':
      return read_parts(text, s);
    case 'l':
      return read_word(text, s->level_sep);
    case 't':
      return read_word(text, s->tree_sep);
    default:  // 'n'
      return read_word(text, s->node_label);
  }
}

void set_flag(char letter, morvex_settings *s) {
  switch (letter) {
    case 'd':
      s->draw = true;
      return;
    case 'h':
      s->table = true;
      return;
    case 'c':
      s->label_is_format = true;
      return;
    case 'T':
      s->tally_output = true;
      return;
    default:  // 'q'
      s->query = true;
      return;
  }
}

// One option of the table: a flag (no value) or a letter and its value.
bool take_option(char letter, const char *value, morvex_settings *s) {
  if (value == nullptr) {
    set_flag(letter, s);
    return true;
  }
  return read_value(letter, value, s) != value_status::refused;
}

}  // namespace

morvex_settings default_settings(int seed) {
  morvex_settings s;
  s.seed = seed;
  return s;
}

options_result read_options(int argc, const char *const *argv, morvex_settings *s) {
  const auto take = [s](char letter, const char *value) {
    return take_option(letter, value, s);
  };
  switch (read_option_letters(argc, argv, kMorvexLetters, &s->kind, take)) {
    case option_reading::read:
      return OPTIONS_OK;
    case option_reading::not_option:
      return OPTIONS_NOT_OPTION;
    case option_reading::refused:
    case option_reading::value_refused:
      break;
  }
  return OPTIONS_BAD_ARGUMENT;
}
