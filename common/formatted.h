/* printf's formatting into a string: a program's message with its numbers
 * filled in, and in the tests the bytes a program's own format gives, so
 * that they build what they expect from the program's texts instead of a
 * second copy of them.  The format attribute has the compiler check every
 * call's arguments against its format.  No length limit; cost two
 * formatting passes.  A format that printf refuses gives the empty text. */
#ifndef TOOLKIT_FORMATTED_H
#define TOOLKIT_FORMATTED_H

#include <stdarg.h>
#include <stdio.h>

#include <string>

// The text of `format` with `args` (which it leaves for the caller to end).
__attribute__((format(printf, 1, 0))) inline std::string vformatted(const char *format,
                                                                    va_list args) {
  va_list again;
  va_copy(again, args);
  const int length = vsnprintf(nullptr, 0, format, again);
  va_end(again);
  std::string text(length > 0 ? (size_t)length : 0, '\0');
  if (length > 0) vsnprintf(&text[0], text.size() + 1, format, args);
  return text;
}

__attribute__((format(printf, 1, 2))) inline std::string formatted(const char *format,
                                                                   ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformatted(format, args);
  va_end(args);
  return text;
}

#endif
