#!/bin/sh
# The object module defines exactly its seven functions and two variables,
# unmangled: nothing else of it may clash with a caller's names.
set -eu
object=$1
expected='destroy_bst
draw_bst
gen_random_bst
get_bst_height
get_bst_ipl
init_bst
ins_bst
ins_num
insert_array'
actual=$(nm -g --defined-only "$object" | awk '{print $3}' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  echo "defined external symbols of $object differ:"
  printf '%s\n' "$actual" | diff -u /dev/fd/3 - 3<<EXPECTED || true
$expected
EXPECTED
  exit 1
fi
echo "vestrel.o defines exactly its nine symbols"
