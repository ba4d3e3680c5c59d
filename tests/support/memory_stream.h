/* A stdio stream over memory, for tests of code that writes to a FILE *:
 * everything written is read back as one string. */
#ifndef TESTS_MEMORY_STREAM_H
#define TESTS_MEMORY_STREAM_H

#include <stdio.h>
#include <stdlib.h>

#include <string>

class memory_stream {
 public:
  memory_stream() : file_(open_memstream(&data_, &size_)) {}
  ~memory_stream() {
    if (file_) fclose(file_);
    free(data_);
  }
  memory_stream(const memory_stream &) = delete;
  memory_stream &operator=(const memory_stream &) = delete;

  FILE *file() { return file_; }
  // Everything written so far.
  std::string text() {
    fflush(file_);
    return std::string(data_, size_);
  }

 private:
  char *data_ = nullptr;
  size_t size_ = 0;
  FILE *file_;
};

#endif
