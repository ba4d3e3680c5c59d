/* The peer filmaro is measured against: what a user would write instead,
 * libdivsufsort's suffix array, Kasai's common-prefix array from the
 * inverse suffix array, and the first longest neighbour pair, each prefix
 * cut at its first zero byte so that the answer is filmaro's.  Reads
 * standard input to its end and prints the repeat and a line feed, like
 * filmaro.  One thread; 32-bit indices (inputs under 2 GiB); memory about
 * 13 bytes per input byte (text, suffix array, rank, prefix lengths).
 * Status 1 with a message when the input cannot be read or held. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include <divsufsort.h>

namespace {

bool read_all(std::vector<unsigned char> *text) {
  unsigned char block[1 << 16];
  size_t got;
  while ((got = fread(block, 1, sizeof block, stdin)) > 0)
    text->insert(text->end(), block, block + got);
  return !ferror(stdin);
}

}  // namespace

int main() {
  std::vector<unsigned char> text;
  if (!read_all(&text) || text.size() > (size_t)INT32_MAX - 1) {
    fputs("longest-repeat-peer: cannot read the input\n", stderr);
    return 1;
  }
  const saidx_t n = (saidx_t)text.size();
  if (n < 2) {
    putchar('\n');
    return 0;
  }
  std::vector<saidx_t> sa(n), rank(n), lcp(n, 0);
  if (divsufsort(text.data(), sa.data(), n) != 0) {
    fputs("longest-repeat-peer: the suffix sort failed\n", stderr);
    return 1;
  }
  for (saidx_t r = 0; r < n; r++) rank[sa[r]] = r;
  // Kasai: lcp[r] is the prefix shared by sa[r - 1] and sa[r].
  saidx_t h = 0;
  for (saidx_t i = 0; i < n; i++) {
    if (rank[i] == 0) {
      h = 0;
      continue;
    }
    const saidx_t j = sa[rank[i] - 1];
    while (i + h < n && j + h < n && text[i + h] == text[j + h] && text[i + h] != 0) h++;
    lcp[rank[i]] = h;
    if (h > 0) h--;
  }
  saidx_t best = 0, at = 0;
  for (saidx_t r = 1; r < n; r++)
    if (lcp[r] > best) {
      best = lcp[r];
      at = sa[r];
    }
  fwrite(text.data() + at, 1, (size_t)best, stdout);
  putchar('\n');
  return 0;
}
