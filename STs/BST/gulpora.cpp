/* gulpora: takes memory from the heap in blocks of 1000 bytes without end,
 * writing a dot per block and, every ten thousand blocks (10 MB here), a
 * label "<tens>0 MB"; standard output is flushed at every step and no line
 * feed is ever written.  When the heap refuses a block it goes on writing
 * dots and labels without taking memory.  It never ends by itself.  Cost: a
 * heap request and a write to standard output per step. */
#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

const size_t kBlockBytes = 1000;
const uint64_t kStepsPerLabel = 10000;

// One byte of every block is written through a volatile access, so the
// compiler cannot drop the request and the pages really become the
// process's own.  The block itself is never kept nor released.
void take_block() {
  char *block = static_cast<char *>(malloc(kBlockBytes));
  if (block != nullptr) *static_cast<volatile char *>(block) = 1;
}

}  // namespace

int main() {
  // 64 bits unsigned: at a step per microsecond it would wrap after some
  // 580 000 years, and even then the arithmetic stays defined.
  for (uint64_t k = 0;; k++) {
    take_block();
    putchar('.');
    // A labelled step counts twice, so the labels fall at k = 0, 10000,
    // 20000, ... with 9999 dots between them.
    if (k % kStepsPerLabel == 0) {
      k++;
      printf("%" PRIu64 "0 MB", k / kStepsPerLabel);
    }
    fflush(stdout);
  }
}
