/* The literal build of lumetra, the yardstick of its benchmark: the
 * sampler as its definition reads, step for step.  A fixed word of 100000
 * characters, a position's successor as (position + 1) mod len, the C
 * library's rand() reduced to 15 bits with one draw an exchange, the index
 * formed in double precision, the start found by walks, and a recursive
 * parse of the code.  The one liberty is a 64-bit total, where 32 bits
 * overflow beyond n = 35000 or so.
 * Limits: 0 <= n <= 49999, the largest word the buffer holds; any other n
 * ends with status 1 and prints nothing.  Cost: 1000 trials of some
 * 4(2n + 1) steps each, one call of rand() an exchange and a division a
 * step of the walks and the parse; the recursion is as deep as the tallest
 * tree, up to 50000 calls. */
#include <stdio.h>
#include <stdlib.h>

#include "random15.h"

namespace {

int len;
int ipl;

int ipl_calc(const char *word, int position, int depth) {
  if (word[position] == '0') return (position + 1) % len;
  ipl += depth;
  const int q = ipl_calc(word, (position + 1) % len, depth + 1);
  return ipl_calc(word, q, depth + 1);
}

}  // namespace

int main(int argc, char **argv) {
  static char word[100000];
  if (argc < 2) return 1;
  const int n = atoi(argv[1]);
  if (n < 0 || n > 49999) return 1;
  len = 2 * n + 1;
  for (int i = 0; i < len; i++) word[i] = i < n ? '1' : '0';
  long long total = 0;
  for (int trial = 0; trial < 1000; trial++) {
    for (int j = 0; j < len; j++) {
      const int x = random15();
      const int r = (int)((double)len * x / (32767 + 1));
      const char kept = word[j];
      word[j] = word[r];
      word[r] = kept;
    }
    int k = 0;
    for (;;) {
      int p = k, s = 0;
      do {
        if (word[p] == '0')
          s = s - 1;
        else
          s = s + 1;
        p = (p + 1) % len;
      } while (s >= 0);
      if (p == k) break;
      k = p;
    }
    ipl = 0;
    ipl_calc(word, k, 0);
    total += ipl;
  }
  printf("%f\n", (double)total / 1000.0);
  return 0;
}
