#!/bin/sh
# make install's rules, run into a temporary prefix: the programs run from
# there, a C and a C++ program link the installed vestrel.o through the
# installed header, and man reads every installed page without a warning.
#   install_test.sh BUILD_DIR C_COMPILER CXX_COMPILER PROGRAM...
# EXAMPLE_FLAGS, when set, are added to the example's compile and link.
set -u
example_flags=${EXAMPLE_FLAGS:-}
build=$1
cc=$2
cxx=$3
shift 3
programs="$*"

# shellcheck source=tests/support/suite.sh
. "$(dirname "$0")/../support/suite.sh"
scratch_dir install-test
prefix=$work

# expect_output WHAT EXPECTED COMMAND...: standard output and status 0.
expect_output() {
  what=$1 expected=$2
  shift 2
  actual=$("$@" 2>&1) || record_failure "$what: status $?"
  [ "$actual" = "$expected" ] || record_failure "$what: printed '$actual', not '$expected'"
}

if ! cmake --install "$build" --prefix "$prefix/usr" >"$prefix/install.log" 2>&1; then
  cat "$prefix/install.log"
  echo "FAILED: cmake --install"
  exit 1
fi
root=$prefix/usr

for file in bin/morvex-typeset bin/morvex-plot bin/morvex-parallel lib/vestrel.o include/vestrel.h \
  share/man/man1/morvex.1 share/man/man1/morvex-typeset.1 share/man/man1/morvex-plot.1 \
  share/man/man1/morvex-parallel.1 \
  share/man/man3/vestrel.3; do
  [ -f "$root/$file" ] || record_failure "$file not installed"
done
for program in $programs; do
  [ -x "$root/bin/$program" ] || record_failure "bin/$program not installed"
  [ -f "$root/share/man/man1/$program.1" ] || record_failure "no manual page for $program"
done
for script in morvex-typeset morvex-plot morvex-parallel; do
  [ -x "$root/bin/$script" ] || record_failure "bin/$script is not executable"
done

# The installed programs run from the prefix.
case " $programs " in *" morvex "*)
  out=$("$root/bin/morvex" p -N5 -r3 -s1) || record_failure "installed morvex: status $?"
  [ "$(printf '%s\n' "$out" | wc -l)" = 3 ] || record_failure "installed morvex: not three lines: $out"
  printf '%s\n' "$out" | LC_ALL=C grep -q '^EPL m.dio: ' || record_failure "installed morvex: no EPL line"
  ;;
esac
# The installed runner finds the installed morvex and morvex-merge beside it.
case " $programs " in *" morvex-merge "*)
  if command -v parallel >/dev/null 2>&1; then
    expected=$("$root/bin/morvex" p -N5 -r30 -s2 -h)
    expect_output "installed morvex-parallel" "$expected" \
      env PATH=/usr/bin:/bin "$root/bin/morvex-parallel" -p 1 -- p -N5 -r30 -s2 -h
  fi
  ;;
esac
case " $programs " in *" lumetra "*) expect_output "installed lumetra" 1.000000 "$root/bin/lumetra" 2 ;; esac
case " $programs " in *" tessam "*)
  expect_output "installed tessam" "1th complex roots of unity
 0  1.000  0.000  1.000  0.000" "$root/bin/tessam" 1
  ;;
esac
case " $programs " in *" filmaro "*)
  # shellcheck disable=SC2016 # $1 is the inner shell's
  expect_output "installed filmaro" ana sh -c 'printf banana | "$1"' sh "$root/bin/filmaro"
  ;;
esac

# The example of the installed vestrel(3), taken from the page itself,
# links the object module through the installed header, into C and C++.
# Its last line is the height of a random tree of three keys.
awk '/^\.SH EXAMPLES/ { examples = 1 } examples && /^\.EX/ { on = 1; next }
     on && /^\.EE/ { exit } on' "$root/share/man/man3/vestrel.3" |
  sed 's/\\e/\\/g' >"$prefix/example.c"
grep -q 'int main' "$prefix/example.c" || record_failure "no example program in vestrel(3)"
expected_example="height 2, IPL 2
\\pstree[levelsep=5mm, treesep=5mm]{1}{
0 2 }"
example_runs() {
  out=$("$2") || { record_failure "$1: status $?"; return; }
  [ "$(printf '%s\n' "$out" | head -n 3)" = "$expected_example" ] || record_failure "$1: printed '$out'"
  printf '%s\n' "$out" | tail -n 1 | grep -Eq '^height [23]$' || record_failure "$1: last line of '$out'"
}
# shellcheck disable=SC2086
if "$cc" $example_flags -std=c99 -Wall -Werror -I"$root/include" "$prefix/example.c" "$root/lib/vestrel.o" \
  -o "$prefix/example_c" 2>"$prefix/cc.log"; then
  example_runs "C program on the installed vestrel.o" "$prefix/example_c"
else
  cat "$prefix/cc.log"
  record_failure "a C program does not link the installed vestrel.o"
fi
cp "$prefix/example.c" "$prefix/example.cpp"
# shellcheck disable=SC2086
if "$cxx" $example_flags -Wall -Werror -I"$root/include" "$prefix/example.cpp" "$root/lib/vestrel.o" \
  -o "$prefix/example_cxx" 2>"$prefix/cxx.log"; then
  example_runs "C++ program on the installed vestrel.o" "$prefix/example_cxx"
else
  cat "$prefix/cxx.log"
  record_failure "a C++ program does not link the installed vestrel.o"
fi

# Every installed page reads without a warning, from man and from groff
# with all warnings on, and says something.
if command -v man >/dev/null 2>&1 && command -v groff >/dev/null 2>&1; then
  for page in "$root"/share/man/man1/*.1 "$root"/share/man/man3/*.3; do
    name=${page#"$root"/share/man/}
    # man -l resolves the ".so" of a link page from the manual's root.
    warnings=$(cd "$root/share/man" && MANWIDTH=80 man --warnings -l "$name" 2>&1 >/dev/null)
    [ -z "$warnings" ] || record_failure "man -l $name: $warnings"
    text=$(cd "$root/share/man" && MANWIDTH=80 man -l "$name" 2>/dev/null)
    printf '%s\n' "$text" | grep -q '^NAME' || record_failure "man -l $name: no NAME section"
    # Accented letters are escapes, so the page is plain ASCII.
    LC_ALL=C grep -q '[^ -~]' "$page" && record_failure "$name holds bytes that are not ASCII"
    warnings=$(cd "$root/share/man" && groff -man -t -ww -z "$name" 2>&1)
    [ -z "$warnings" ] || record_failure "groff -ww $name: $warnings"
  done
else
  echo "man or groff missing: the pages are not read (scripts/install-deps installs man-db)"
  [ "$failures" = 0 ] || exit 1
  exit 77
fi

[ "$failures" = 0 ] && echo "installed and checked under a temporary prefix"
[ "$failures" = 0 ]
