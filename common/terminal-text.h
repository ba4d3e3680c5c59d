/* A program's own Latin-1 texts, readable on the terminal in front of a
 * person and exact everywhere else.
 *
 * The programs' texts are ISO-8859-1 bytes (an accented letter is one
 * byte).  A stream gets them as UTF-8 (e acute as C3 A9) when it is a
 * terminal and the locale the environment names (LC_ALL, LC_CTYPE, LANG)
 * has the character set UTF-8; to a pipe or a file, and to a terminal of
 * any other locale, they go as the Latin-1 bytes.  Only the program's own
 * texts go through here: user data (a drawing's labels, input quoted
 * escaped) is written as it is.  The numbers in a text are ASCII digits,
 * the same bytes either way; LC_NUMERIC is never touched.
 *
 * Cost: one locale query a process; a text is formatted once, and for a
 * UTF-8 terminal measured first (formatted.h) and copied once more. */
#ifndef TOOLKIT_TERMINAL_TEXT_H
#define TOOLKIT_TERMINAL_TEXT_H

#include <langinfo.h>
#include <locale.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <string>

#include "formatted.h"

struct text_stream {
  FILE *file;
  bool utf8;  // the Latin-1 texts go out as UTF-8
};

/* Whether the environment's locale has the character set UTF-8, asked
 * once a process through setlocale(LC_CTYPE, "") and nl_langinfo(CODESET).
 * LC_CTYPE is then set back as it was, so that nothing else the program
 * does (reading its arguments, say) depends on the locale.  setlocale is
 * not thread-safe: the first call comes before any thread starts. */
inline bool locale_is_utf8() {
  static const bool utf8 = [] {
    const char *now = setlocale(LC_CTYPE, nullptr);
    const std::string before = now != nullptr ? now : "C";
    bool is_utf8 = false;
    if (setlocale(LC_CTYPE, "") != nullptr) {
      const char *codeset = nl_langinfo(CODESET);
      is_utf8 = codeset != nullptr &&
                (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
    }
    setlocale(LC_CTYPE, before.c_str());
    return is_utf8;
  }();
  return utf8;
}

// The texts for `file`: UTF-8 on a terminal of a UTF-8 locale, else Latin-1.
inline text_stream text_stream_for(FILE *file) {
  return {file, isatty(fileno(file)) == 1 && locale_is_utf8()};
}

// ISO-8859-1 bytes as UTF-8: a byte below 0x80 stays, any other becomes
// the two bytes of the code point of the same number.
inline std::string latin1_as_utf8(const char *text, size_t length) {
  std::string out;
  out.reserve(length + length / 8);
  for (size_t i = 0; i < length; i++) {
    const unsigned char c = (unsigned char)text[i];
    if (c < 0x80) {
      out += (char)c;
    } else {
      out += (char)(0xc0 | c >> 6);
      out += (char)(0x80 | (c & 0x3f));
    }
  }
  return out;
}

/* Writes the Latin-1 `text` to the stream, converted as above.  Returns
 * its length in characters (the columns it takes on a terminal, as the
 * Latin-1 bytes count them), or EOF when the write fails. */
inline int put_text(const text_stream &out, const char *text) {
  const size_t length = strlen(text);
  if (!out.utf8) return fputs(text, out.file) == EOF ? EOF : (int)length;
  const std::string shown = latin1_as_utf8(text, length);
  return fwrite(shown.data(), 1, shown.size(), out.file) == shown.size() ? (int)length
                                                                         : EOF;
}

// printf's formatting of a Latin-1 format, then put_text; the same return.
__attribute__((format(printf, 2, 0))) inline int vprint_text(const text_stream &out,
                                                             const char *format,
                                                             va_list args) {
  if (!out.utf8) return vfprintf(out.file, format, args);
  return put_text(out, vformatted(format, args).c_str());
}

__attribute__((format(printf, 2, 3))) inline int print_text(const text_stream &out,
                                                            const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int written = vprint_text(out, format, args);
  va_end(args);
  return written;
}

#endif
