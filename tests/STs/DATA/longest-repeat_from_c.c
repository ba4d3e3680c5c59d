/* The search module's header compiles as C and its functions link into a C
 * program: status 0 when banana gives ana. */
#include <string.h>

#include "longest-repeat.h"

int main(void) {
  const unsigned char text[] = "banana";
  size_t start = 0, length = 0;
  if (find_longest_repeat(text, 6, &start, &length) != LONGEST_REPEAT_OK) return 1;
  if (length != 3 || memcmp(text + start, "ana", 3) != 0) return 2;
  return comlen(text + 1, text + 3, 5) == 3 ? 0 : 3;
}
