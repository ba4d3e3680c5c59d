/* Which label formats draw_bst may hand to the formatter with one int: a
 * format is safe when it holds exactly one conversion d, i, o, u, x or X,
 * with the flags - + space 0 (and # only with o, x and X, where C defines
 * it), a width and a precision that fit a label, and "%%" for a percent
 * sign.  Anything else is written verbatim. */
#include "vestrel-parts.h"

namespace {

constexpr int kMaxFieldValue = kLabelCapacity - 1;

// Reads a decimal field at *p; false when it exceeds what a label can hold.
bool read_field(const char **p) {
  int value = 0;
  for (; **p >= '0' && **p <= '9'; (*p)++) {
    value = value * 10 + (**p - '0');
    if (value > kMaxFieldValue) return false;
  }
  return true;
}

bool is_flag(char c) {
  return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

}  // namespace

key_conversion label_conversion(const char *format) {
  key_conversion found = key_conversion::none;
  for (const char *p = format; *p != '\0'; p++) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      p++;
      continue;
    }
    if (found != key_conversion::none) return key_conversion::none;  // a second one
    p++;
    bool alternate_form = false;  // '#', which C defines only for o, x and X
    for (; is_flag(*p); p++) alternate_form |= *p == '#';
    if (!read_field(&p)) return key_conversion::none;
    if (*p == '.') {
      p++;
      if (!read_field(&p)) return key_conversion::none;
    }
    switch (*p) {
      case 'd':
      case 'i':
        found = key_conversion::signed_int;
        break;
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        found = key_conversion::unsigned_int;
        break;
      default:
        return key_conversion::none;
    }
    if (alternate_form && (*p == 'd' || *p == 'i' || *p == 'u'))
      return key_conversion::none;
  }
  return found;
}
