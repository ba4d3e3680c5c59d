/* filmaro: prints the longest substring that occurs twice in standard input.
 *
 * Reads the whole input in large blocks into one buffer grown as needed
 * (sized at once when the input is a regular file), then runs the suffix-array
 * search of longest-repeat.h and prints the repeat and a line feed.  A zero
 * byte ends every suffix, so the repeat never holds one; fewer than two bytes
 * of input give an empty line.  Memory: about 9 bytes per input byte (17 past
 * 2^31 - 1 bytes), compared with the memory at hand before it is taken: for a
 * regular file at once from its size, for a pipe at every growth of the
 * buffer and again before the index is built.  Status 0 after the line is
 * written; 1, with one message on standard error and nothing on standard
 * output, when the input cannot be read or memory cannot be had. */
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "filmaro-texts.h"
#include "longest-repeat.h"
#include "memory-budget.h"

namespace {

const size_t kFirstBlock = (size_t)1 << 20;

struct input_text {
  unsigned char *bytes = nullptr;
  size_t length = 0;
  size_t capacity = 0;
  int read_errno = 0;  // errno of a failed read
};

int fail(const char *message) {
  fputs(message, stderr);
  return 1;
}

// The size of standard input when it is a regular file, read from its
// current offset; 0 when unknown.  Only a hint: the file may still change.
size_t expected_input_size() {
  struct stat st;
  if (fstat(fileno(stdin), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return 0;
  const long offset = ftell(stdin);
  if (offset < 0 || offset >= st.st_size) return 0;
  return (size_t)(st.st_size - offset);
}

enum read_outcome { READ_DONE, READ_NO_MEMORY, READ_NO_INDEX_MEMORY, READ_ERROR };

// Whether `more` bytes of buffer can be had, and then the index of `text`
// bytes beside them: the text read so far must still be sortable, or the
// rest of the input need not be read.
read_outcome memory_for(unsigned long long more, size_t text) {
  if (!memory_budget_allows(more)) return READ_NO_MEMORY;
  const unsigned long long index = longest_repeat_scratch_bytes(text);
  if (more + index < more || !memory_budget_allows(more + index))
    return READ_NO_INDEX_MEMORY;
  return READ_DONE;
}

bool reserve(input_text *in, size_t capacity) {
  void *grown = realloc(in->bytes, capacity);
  if (grown == nullptr) return false;
  in->bytes = (unsigned char *)grown;
  in->capacity = capacity;
  return true;
}

// Grows by half again: the buffer never holds more than 1.5 times the input
// while reading, and is trimmed to the input afterwards.
read_outcome make_room(input_text *in) {
  const size_t extra = in->capacity / 2 > kFirstBlock ? in->capacity / 2 : kFirstBlock;
  if (in->capacity > SIZE_MAX - extra) return READ_NO_MEMORY;
  const read_outcome room = memory_for(extra, in->length);
  if (room != READ_DONE) return room;
  return reserve(in, in->capacity + extra) ? READ_DONE : READ_NO_MEMORY;
}

read_outcome read_all(input_text *in) {
  const size_t hint = expected_input_size();
  // One byte past the hint lets the end of input show without a regrowth.
  const size_t first = hint > 0 && hint < SIZE_MAX ? hint + 1 : kFirstBlock;
  const read_outcome sized = memory_for(first, hint);
  if (sized != READ_DONE) return sized;
  if (!reserve(in, first)) return READ_NO_MEMORY;
  for (;;) {
    if (in->length == in->capacity) {
      const read_outcome room = make_room(in);
      if (room != READ_DONE) return room;
    }
    const size_t got = fread(in->bytes + in->length, 1, in->capacity - in->length, stdin);
    in->length += got;
    if (got == 0 || in->length < in->capacity) {
      if (ferror(stdin)) {
        in->read_errno = errno;
        return READ_ERROR;
      }
      if (feof(stdin)) break;
    }
  }
  // Trimming gives back what growth left over; failing to trim costs only
  // that slack.
  if (in->length > 0 && in->length < in->capacity) reserve(in, in->length);
  // Input longer than its size said was not checked whole.  (A file that
  // was sized is not checked again: reading it filled the page cache, which
  // a control group counts as used although it gives it back on demand.)
  if (in->length > hint &&
      !memory_budget_allows(longest_repeat_scratch_bytes(in->length)))
    return READ_NO_INDEX_MEMORY;
  return READ_DONE;
}

// The repeat may be longer than printf's int precision can say.
void print_repeat(const unsigned char *bytes, size_t length) {
  if (length <= (size_t)INT_MAX) {
    printf("%.*s\n", (int)length, (const char *)bytes);
    return;
  }
  fwrite(bytes, 1, length, stdout);
  putchar('\n');
}

// Everything but releasing the input, so that every way out frees it.
int filter(input_text *in) {
  switch (read_all(in)) {
    case READ_NO_MEMORY:
      return fail(filmaro_text::kNoInputMemory);
    case READ_NO_INDEX_MEMORY:
      return fail(filmaro_text::kNoIndexMemory);
    case READ_ERROR:
      fprintf(stderr, filmaro_text::kReadError, strerror(in->read_errno));
      return 1;
    case READ_DONE:
      break;
  }

  // The threaded search holds more than the index weighed above: where the
  // memory at hand cannot spare it, the suffix array alone finds the same
  // answer in what was weighed.
  size_t start = 0, length = 0;
  const unsigned processors = longest_repeat_processors();
  const bool threads_fit =
      processors < 2 ||
      memory_budget_allows(longest_repeat_threaded_bytes(in->length, processors));
  const int found =
      threads_fit ? find_longest_repeat(in->bytes, in->length, &start, &length)
                  : find_longest_repeat_sorted(in->bytes, in->length, &start, &length);
  if (found == LONGEST_REPEAT_NO_MEMORY) return fail(filmaro_text::kNoIndexMemory);
  if (found != LONGEST_REPEAT_OK) return fail(filmaro_text::kInputTooLong);

  print_repeat(in->bytes + start, length);
  if (fflush(stdout) != 0 || ferror(stdout)) return fail(filmaro_text::kWriteError);
  return 0;
}

}  // namespace

int main() {
  input_text in;
  const int status = filter(&in);
  free(in.bytes);
  return status;
}
