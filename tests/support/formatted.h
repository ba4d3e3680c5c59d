/* A program's message with its numbers filled in, as the program's own
 * printf would write it, so tests build their expected bytes from the
 * program's format instead of a second copy of the text. */
#ifndef FORMATTED_H
#define FORMATTED_H

#include <stdarg.h>
#include <stdio.h>

#include <string>

__attribute__((format(printf, 1, 2))) inline std::string formatted(const char *format,
                                                                   ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? (size_t)length : 0, '\0');
  if (length > 0) vsnprintf(&text[0], text.size() + 1, format, again);
  va_end(again);
  return text;
}

#endif
