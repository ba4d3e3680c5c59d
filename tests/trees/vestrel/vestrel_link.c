/* A C program that links the delivered object module vestrel.o with nothing
 * but the C library: the interface compiles as C and needs no C++ runtime. */
#include <stdio.h>
#include <stdlib.h>

#include "vestrel.h"
/* Compiled as C too, though its hidden functions are local to vestrel.o and
 * not for a C program to call. */
#include "vestrel-readout.h"

static int checks = 0, failures = 0;

static void expect(int ok, const char *what) {
  checks++;
  if (!ok) {
    fprintf(stderr, "FAILED: %s\n", what);
    failures++;
  }
}

int main(void) {
  int keys[] = {0, 1, 2, 3};
  bst_record *t = init_bst(4);
  expect(t != NULL, "init_bst(4)");
  expect(init_bst(0) == NULL, "init_bst(0) refused");
  if (t == NULL) return 1;
  insert_array(t, 4, keys);
  expect(get_bst_height(t) == 4 && get_bst_ipl(t) == 6,
         "ascending keys: height 4, IPL 6");
  expect(ins_bst == t && ins_num == 3, "insertion variables keep the last insertion");
  srand(7);
  gen_random_bst(t);
  expect(get_bst_height(t) >= 3 && get_bst_height(t) <= 4, "random tree of 4 keys");
  destroy_bst(t);
  printf("%d checks, %d failed\n", checks, failures);
  return failures != 0;
}
