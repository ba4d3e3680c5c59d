/* Fuzz target: the morvex option reader on an argument vector made from the
 * input, its bytes split at every zero byte into arguments after the program
 * name (at most 64).  The settings read are compared with a second reader
 * written here from the rules of the command line, on other primitives
 * (strtol for numbers, strcspn for words), and the text settings must stay
 * terminated within their arrays whatever the arguments.  Cost per input:
 * linear in its length. */
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "options.h"
#include "fuzz-check.h"

namespace {

constexpr size_t kMaxArguments = 64;

// No input is no argument; otherwise each zero byte ends one argument, so
// "b\0" is the kind and an empty argument.
std::vector<std::string> split_arguments(const uint8_t *data, size_t size) {
  std::vector<std::string> args{"morvex"};
  if (size == 0) return args;
  size_t begin = 0;
  for (size_t i = 0; i <= size && args.size() <= kMaxArguments; i++) {
    if (i == size || data[i] == 0) {
      args.emplace_back((const char *)data + begin, i - begin);
      begin = i + 1;
    }
  }
  return args;
}

bool terminated(const char *text, size_t size) {
  return memchr(text, '\0', size) != nullptr;
}

/* The model's verdict on one value: stored, left as it was, or refused. */
enum class verdict { stored, absent, refused };

verdict model_int(const char *text, int *setting) {
  // strtol skips white space and takes one sign, as "%d" does; it reports a
  // value beyond long as ERANGE, and the int range is checked on top.
  char *end = nullptr;
  errno = 0;
  const long value = strtol(text, &end, 10);
  if (end == text) return verdict::absent;
  if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return verdict::refused;
  *setting = (int)value;
  return verdict::stored;
}

template <size_t size>
verdict model_word(const char *text, char (&setting)[size]) {
  const char *const spaces = " \t\n\v\f\r";
  text += strspn(text, spaces);
  const size_t length = strcspn(text, spaces);
  if (length == 0) return verdict::absent;
  if (length > size - 1) return verdict::refused;
  memcpy(setting, text, length);
  setting[length] = '\0';
  return verdict::stored;
}

options_result model_read(const std::vector<std::string> &args, morvex_settings *s) {
  if (args.size() < 2 || (args[1].c_str()[0] != 'b' && args[1].c_str()[0] != 'p'))
    return OPTIONS_BAD_ARGUMENT;
  s->kind = args[1][0];
  for (size_t i = 2; i < args.size(); i++) {
    const char *arg = args[i].c_str();
    if (arg[0] != '-') return OPTIONS_NOT_OPTION;
    const char letter = arg[1];
    // A flag letter ignores whatever follows it in its argument.
    const char *const flags = "dhcTq";
    bool *const flag_settings[] = {&s->draw, &s->table, &s->label_is_format,
                                   &s->tally_output, &s->query};
    const char *flag = letter == '\0' ? nullptr : strchr(flags, letter);
    if (flag != nullptr) *flag_settings[flag - flags] = true;
    if (letter == '\0' || flag != nullptr || arg[2] == '\0') continue;
    verdict v = verdict::refused;
    const char *value = arg + 2;
    switch (letter) {
      case 'N':
        v = model_int(value, &s->nodes);
        break;
      case 'r':
        v = model_int(value, &s->trees);
        break;
      case 's':
        v = model_int(value, &s->seed);
        if (v == verdict::stored) s->seed_given = true;
        break;
      case 'P': {
        // The parts of a plan: 1 .. 999999, anything else refused.
        int parts = 0;
        v = model_int(value, &parts);
        if (v == verdict::stored && (parts < 1 || parts > 999999)) v = verdict::refused;
        if (v == verdict::stored) s->plan_parts = parts;
        break;
      }
      case 'l':
        v = model_word(value, s->level_sep);
        break;
      case 't':
        v = model_word(value, s->tree_sep);
        break;
      case 'n':
        v = model_word(value, s->node_label);
        break;
      default:
        break;
    }
    if (v == verdict::refused) return OPTIONS_BAD_ARGUMENT;
  }
  return OPTIONS_OK;
}

void expect_same_settings(const morvex_settings &a, const morvex_settings &b) {
  expect(a.kind == b.kind && a.nodes == b.nodes && a.trees == b.trees &&
         a.seed == b.seed);
  expect(a.draw == b.draw && a.table == b.table &&
         a.label_is_format == b.label_is_format);
  expect(a.tally_output == b.tally_output && a.query == b.query &&
         a.seed_given == b.seed_given && a.plan_parts == b.plan_parts);
  expect(strcmp(a.node_label, b.node_label) == 0);
  expect(strcmp(a.level_sep, b.level_sep) == 0);
  expect(strcmp(a.tree_sep, b.tree_sep) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::vector<std::string> args = split_arguments(data, size);
  std::vector<const char *> argv;
  for (const std::string &a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);

  morvex_settings read = default_settings(12345);
  const options_result result = read_options((int)args.size(), argv.data(), &read);
  expect(result == OPTIONS_OK || result == OPTIONS_BAD_ARGUMENT ||
         result == OPTIONS_NOT_OPTION);
  expect(terminated(read.node_label, sizeof read.node_label));
  expect(terminated(read.level_sep, sizeof read.level_sep));
  expect(terminated(read.tree_sep, sizeof read.tree_sep));

  morvex_settings model = default_settings(12345);
  expect(model_read(args, &model) == result);
  // What the reader leaves behind a refused argument is of no use to anyone:
  // the program prints the usage text and ends, so only a success is compared.
  if (result == OPTIONS_OK) {
    expect(read.kind == 'b' || read.kind == 'p');
    expect_same_settings(read, model);
  }
  return 0;
}
