/* morvex option reader.  Numbers follow scanf's "%d" (white space, a sign,
 * digits up to the first other character; no digits leave the setting as it
 * was) and words follow "%s" (the first word after white space), but both
 * are read by hand so that a value too large for its setting is refused
 * instead of overflowing it. */
#include "options.h"

#include <ctype.h>
#include <limits.h>
#include <string.h>

#include "decimal.h"

namespace {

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

value_status read_value(char letter, const char *text, morvex_settings *s) {
  switch (letter) {
    case 'N':
      return read_int(text, &s->nodes);
    case 'r':
      return read_int(text, &s->trees);
    case 's':
      return read_seed(text, s);
    case 'l':
      return read_word(text, s->level_sep);
    case 't':
      return read_word(text, s->tree_sep);
    case 'n':
      return read_word(text, s->node_label);
    default:
      return value_status::refused;  // unknown letter: refused like a bad value
  }
}

bool set_flag(char letter, morvex_settings *s) {
  switch (letter) {
    case 'd':
      s->draw = true;
      return true;
    case 'h':
      s->table = true;
      return true;
    case 'c':
      s->label_is_format = true;
      return true;
    case 'T':
      s->tally_output = true;
      return true;
    case 'q':
      s->query = true;
      return true;
    default:
      return false;
  }
}

}  // namespace

morvex_settings default_settings(int seed) {
  return morvex_settings{
      '\0',
      100,
      1000,
      seed,
      false,
      false,
      false,
      false,
      false,
      false,
      "\\Tc*{2pt}\0         ",
      "5mm\0         ",
      "5mm\0         ",
  };
}

options_result read_options(int argc, const char *const *argv, morvex_settings *s) {
  if (argc < 2 || (argv[1][0] != 'b' && argv[1][0] != 'p')) return OPTIONS_BAD_KIND;
  s->kind = argv[1][0];
  for (int i = 2; i < argc; i++) {
    const char *arg = argv[i];
    if (arg[0] != '-') return OPTIONS_NOT_OPTION;
    const char letter = arg[1];
    if (letter == '\0' || set_flag(letter, s)) continue;  // "-" alone is ignored
    if (arg[2] == '\0') continue;  // a letter without a value is ignored
    if (read_value(letter, arg + 2, s) == value_status::refused) return OPTIONS_BAD_KIND;
  }
  return OPTIONS_OK;
}
