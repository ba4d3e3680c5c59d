#!/bin/sh
# morvex-typeset on real morvex drawings with real TeX Live: every drawing
# must typeset without a TeX error into a PDF of exactly one page (and a PNG
# on request), and search trees labelled by their keys are read back from
# the PDF's text and checked against the markup; bad markup, TeX's limits
# and hostile file names must give a clear message and status 1 and leave
# no output behind.
#   typeset_test.sh shapes|search_trees|failures|heights|sizes SOURCE_DIR MORVEX
set -u
suite=$1
source=$2
morvex=$3
typeset="$(dirname "$morvex")/morvex-typeset"
. "$source/tests/support/docs_tools.sh"
need_tools latex dvilualatex dvips ps2pdf pdfinfo pdftoppm pdftotext

# shellcheck source=tests/support/suite.sh
. "$(dirname "$0")/../../support/suite.sh"
scratch_dir typeset-test

pages_of() {
  pdfinfo "$1" 2>/dev/null | sed -n 's/^Pages: *//p'
}

# typesets WHAT MARKUP_FILE [OPTIONS...]: the script must succeed silently,
# TeX's log must hold no error line, and the PDF must have one page.
typesets() {
  what=$1 markup=$2
  shift 2
  out="$work/out"
  rm -f "$out".*
  status=0
  sh "$typeset" -log -o "$out" "$@" "$markup" >"$work/stdout" 2>"$work/stderr" || status=$?
  if [ "$status" != 0 ]; then
    record_failure "$what: status $status"
    cat "$work/stderr"
    return 1
  fi
  [ -s "$work/stderr" ] && { record_failure "$what: wrote on standard error"; cat "$work/stderr"; }
  grep -n '^!' "$out.log" && record_failure "$what: TeX reported an error"
  grep -q 'Output written on tree.dvi (1 page' "$out.log" || record_failure "$what: TeX did not write one page"
  [ "$(pages_of "$out.pdf")" = 1 ] || record_failure "$what: the PDF does not have exactly one page"
  return 0
}

# draws WHAT MORVEX_ARGS...: a drawing made by morvex itself, then typeset.
draws() {
  what=$1
  shift
  if ! "$morvex" "$@" >"$work/markup" 2>"$work/measures"; then
    record_failure "$what: morvex $* failed"
    return 1
  fi
  grep -q '^Altura: ' "$work/measures" || record_failure "$what: morvex wrote no height"
  typesets "$what" "$work/markup"
}

# laid_out_as_drawn WHAT: the search tree with its keys as labels in
# $work/markup, typeset into $work/out.pdf, is checked against the picture.
# The depth of every key is read from the markup, the place of every key from
# the PDF's text; each key must appear once, on the level of its depth
# (levels 5mm apart), and the keys of one level must run left to right in
# increasing order, as in every drawing of a binary search tree.
laid_out_as_drawn() {
  sed -E 's/\\pstree(\[[^]]*\])?\{(-?[0-9]+)\}\{/ O\2 /g; s/\\Tn/ N /g; s/\}/ C /g' \
    "$work/markup" >"$work/tokens"
  pdftotext -bbox "$work/out.pdf" - |
    sed -n 's/.*xMin="\([0-9.]*\)" yMin="\([0-9.]*\)".*>\([^<]*\)<\/word>.*/\3 \1 \2/p' >"$work/words"
  LC_ALL=C awk -v what="$1" '
    function bad(why) { print "FAILED: " what ": " why; failed = 1 }
    FILENAME ~ /tokens$/ {
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^O/) { depth[substr($i, 2)] = d++; keys++ }
        else if ($i == "C") d--
        else if ($i != "N") { depth[$i] = d; keys++ }
      }
      next
    }
    {
      if ($1 in seen) bad("key " $1 " appears twice")
      seen[$1] = 1; x[$1] = $2; y[$1] = $3; words++
      if (words == 1 || $3 < top) top = $3
    }
    END {
      if (words != keys) bad(words " labels in the PDF, " keys " keys in the markup")
      for (k in depth) {
        if (!(k in seen)) { bad("key " k " is missing"); continue }
        level = int((y[k] - top) / 14.17 + 0.5)
        if (level != depth[k]) bad("key " k " on level " level ", drawn at depth " depth[k])
      }
      for (a in seen) for (b in seen)
        if (a + 0 < b + 0 && depth[a] == depth[b] && x[a] >= x[b])
          bad("keys " a " and " b " of one level out of order")
      exit failed
    }' "$work/tokens" "$work/words" || failures=$((failures + 1))
}

# refuses WHAT EXPECTED_TEXT MARKUP_FILE [OPTIONS...]: status 1, the text in
# the message, no PDF left behind.
refuses() {
  what=$1 expected=$2 markup=$3
  shift 3
  out="$work/refused"
  rm -f "$out".*
  sh "$typeset" -o "$out" "$@" "$markup" >"$work/stdout" 2>"$work/stderr"
  status=$?
  [ "$status" = 1 ] || record_failure "$what: status $status, not 1"
  grep -qF -- "$expected" "$work/stderr" || { record_failure "$what: no '$expected' in the message"; cat "$work/stderr"; }
  [ -e "$out.pdf" ] && record_failure "$what: a PDF was left behind"
  [ -s "$work/stdout" ] && record_failure "$what: wrote on standard output"
}

case "$suite" in
shapes)
  # The exact markup of a random shape of three nodes, no final line feed,
  # read from standard input.
  printf '\\pstree[levelsep=5mm, treesep=5mm]{\\Tc*{2pt}}{\n\\Tn \\pstree{\\Tc*{2pt}}{\n\\Tc*{2pt} \\Tn \n}\n}' \
    >"$work/three"
  sh "$typeset" -o "$work/stdin" <"$work/three" 2>"$work/stderr" || record_failure "standard input: status $?"
  [ "$(pages_of "$work/stdin.pdf")" = 1 ] || { record_failure "standard input: no one-page PDF"; cat "$work/stderr"; }
  for n in 2 3 10 40 100; do
    draws "shape of $n nodes" b -d -N$n -s$n
  done
  draws "shape with -l, -t and -n" b -d -N25 -s4 -l1cm -t2mm '-n\Tc{3pt}'
  draws "shape with \\Tdot nodes" b -d -N15 -s5 '-n\Tdot' -l8mm
  # Text labels become \TR nodes: every one of the 30 nodes is in the PDF.
  if draws "shape with text labels" b -d -N30 -s14 -no; then
    labels=$(pdftotext "$work/out.pdf" - | tr -s ' \f' '[\n*]' | grep -c '^o$')
    [ "$labels" = 30 ] || record_failure "shape with text labels: $labels labels in the PDF, not 30"
  fi
  # The PNG: a real PNG whose size follows the page at 150 dots per inch.
  "$morvex" b -d -N30 -s6 >"$work/markup" 2>/dev/null
  if typesets "shape as PNG" "$work/markup" -png -dpi 150; then
    size=$(png_size "$work/out.png") || record_failure "shape as PNG: not a PNG"
    width_pt=$(pdfinfo "$work/out.pdf" | sed -n 's/^Page size: *\([0-9.]*\) x.*/\1/p')
    expected=$(awk -v w="$width_pt" 'BEGIN { printf "%d", w * 150 / 72 + 0.5 }')
    # shellcheck disable=SC2086 # the width and the height
    set -- $size
    if [ $((${1:-0} - expected)) -gt 1 ] || [ $((expected - ${1:-0})) -gt 1 ]; then
      record_failure "shape as PNG: width ${1:-?} pixels, expected about $expected"
    fi
    [ "${2:-0}" -gt 20 ] || record_failure "shape as PNG: height ${2:-?} pixels"
  fi
  ;;
search_trees)
  # The exact markup of the keys 1, 0, 2 drawn with -c -n%d.
  printf '\\pstree[levelsep=5mm, treesep=5mm]{1}{\n0 2 }\n' >"$work/keys"
  typesets "keys 1 0 2" "$work/keys"
  for n in 1 2 10 100 1000; do
    draws "search tree of $n keys" p -d -N$n -s$n
  done
  draws "keys as labels" p -d -N40 -s7 -c -n%d && laid_out_as_drawn "keys as labels"
  draws "100 keys as labels" p -d -N100 -s13 -c -n%d && laid_out_as_drawn "100 keys as labels"
  draws "padded keys" p -d -N12 -s8 -c -n%5d
  draws "keys in \\TR nodes" p -d -N20 -s9 -c '-n\TR{%03d}'
  # shellcheck disable=SC2016 # TeX's math mode
  draws "keys in math mode" p -d -N20 -s10 -c '-n$k_{%d}$'
  draws "keys in circles with -l and -t" p -d -N15 -s11 -c '-n\Tcircle{%d}' -l12mm -t1mm
  draws "fixed label with -c" p -d -N10 -s12 -c
  ;;
failures)
  printf '\\pstree[levelsep=5mm, treesep=5mm]{1}{\n0 2 }\n' >"$work/keys"
  printf '\\pstree[levelsep=5mm, treesep=5mm]{\\nosuchnode}{\n\\Tn \\Tn }\n' >"$work/undefined"
  refuses "undefined command" "Undefined control sequence" "$work/undefined"
  : >"$work/empty"
  refuses "empty input" "no \\pstree" "$work/empty"
  refuses "missing file" "cannot read" "$work/no such file"
  refuses "bad margin" "-margin wants a length" "$work/undefined" -margin '1pt}\input{x'
  # A margin of several lines, one of them a good length, the others TeX.
  refuses "a margin with TeX on further lines" "-margin wants a length" "$work/undefined" \
    -margin "$(printf '4pt\n\\immediate\\write16{INJECTED}\\morvexmargin=4pt')"
  refuses "bad resolution" "-dpi wants a whole number" "$work/undefined" -png -dpi 1e3
  # Outputs that cannot all be put in place: a name that is a directory,
  # which cp would copy into, or a last one that cannot be written after
  # the PDF was; no PDF is left.
  mkdir "$work/refused.png"
  refuses "a picture's name that is a directory" "it is a directory" "$work/keys" -png
  rmdir "$work/refused.png"
  ln -s "$work/none/x.tex" "$work/last.tex"
  sh "$typeset" -o "$work/last" -tex "$work/keys" >"$work/stdout" 2>"$work/stderr"
  status=$?
  [ "$status" = 1 ] || record_failure "a last output that cannot be written: status $status, not 1"
  grep -qF "cannot write '$work/last.tex'" "$work/stderr" ||
    record_failure "a last output that cannot be written: said $(cat "$work/stderr")"
  [ ! -e "$work/last.pdf" ] || record_failure "a last output that cannot be written: a PDF was left behind"
  refuses "resolution out of range" "-dpi wants 1 to 2400" "$work/undefined" -png -dpi 2401
  refuses "a resolution of 20 digits" "-dpi wants 1 to 2400, not 99999999999999999999" \
    "$work/undefined" -png -dpi 99999999999999999999
  refuses "an unknown option" "Usage: morvex-typeset" "$work/keys" -x
  # A picture too large for pdftoppm's memory (which writes a 1 x 1 PNG and
  # exits 0) is refused before it is rendered, with the dpi that fits.
  "$morvex" p -d -N1500 -c -n%d -s1 >"$work/wide-keys" 2>/dev/null
  refuses "a picture beyond the helpers' memory" "-dpi 1000: the picture would be some " \
    "$work/wide-keys" -png -dpi 1000
  fits=$(sed -n 's/.*; -dpi \([0-9]*\) or less fits$/\1/p' "$work/stderr")
  if [ -z "$fits" ]; then
    record_failure "a picture beyond the helpers' memory: no dpi that fits: $(cat "$work/stderr")"
  elif [ "$fits" -ge 1000 ] || [ "$fits" -lt 500 ]; then
    record_failure "a picture beyond the helpers' memory: $fits dpi said to fit"
  fi
  # The helpers after TeX are named for what they are, their words shown:
  # a dvips that fails, and a pdftoppm that writes a 1 x 1 picture and
  # exits 0.
  mkdir "$work/fake"
  printf '#!/bin/sh\necho "dvips: out of paper" >&2\nexit 1\n' >"$work/fake/dvips"
  # shellcheck disable=SC2016 # the script's own $
  printf '#!/bin/sh\nprintf "\\211PNG\\r\\n\\032\\n\\0\\0\\0\\rIHDR\\0\\0\\0\\1\\0\\0\\0\\1\\10\\2\\0\\0\\0" >tree.png\necho "Bogus memory allocation size" >&2\n' \
    >"$work/fake/pdftoppm"
  chmod +x "$work/fake/dvips" "$work/fake/pdftoppm"
  cp "$work/fake/dvips" "$work/fake-dvips"
  rm "$work/fake/dvips"
  PATH="$work/fake:$PATH" refuses "a picture of 1 x 1 pixels" \
    "pdftoppm wrote a picture of 1 x 1 pixels, not some" "$work/keys" -png
  grep -qF "Bogus memory allocation size" "$work/stderr" ||
    record_failure "a picture of 1 x 1 pixels: pdftoppm's words not shown: $(cat "$work/stderr")"
  [ ! -e "$work/refused.png" ] || record_failure "a picture of 1 x 1 pixels: the PNG was left"
  mv "$work/fake-dvips" "$work/fake/dvips"
  PATH="$work/fake:$PATH" refuses "a failing dvips" "dvips failed on the drawing" "$work/keys"
  grep -qF "dvips: out of paper" "$work/stderr" ||
    record_failure "a failing dvips: its words not shown: $(cat "$work/stderr")"
  # An output that is the input itself, by its name, a link or a hard link,
  # is refused and the input kept.
  cp "$work/undefined" "$work/self.pdf"
  ln -s self.pdf "$work/link.pdf"
  ln "$work/self.pdf" "$work/hard.pdf"
  for name in self link hard; do
    refuses "output over the input as $name.pdf" "would overwrite the input" \
      "$work/self.pdf" -o "$work/$name"
  done
  cmp -s "$work/undefined" "$work/self.pdf" || record_failure "the input was overwritten"
  # File names are data: nothing in them reaches a shell.  Run from $work,
  # where a name that ran as a command would leave the file "pwned".
  input_name="in put;\$(touch pwned)'\"\`touch pwned\`"
  output_name="out put;\$(touch pwned) *"
  printf '\\pstree[levelsep=5mm, treesep=5mm]{1}{\n0 2 }\n' >"$work/$input_name"
  if (cd "$work" && sh "$typeset" -png -o "$output_name" "$input_name") 2>"$work/stderr"; then
    [ "$(pages_of "$work/$output_name.pdf")" = 1 ] || record_failure "odd names: no PDF"
    png_size "$work/$output_name.png" >/dev/null || record_failure "odd names: no PNG"
  else
    record_failure "odd names: status $?"
    cat "$work/stderr"
  fi
  [ -e "$work/pwned" ] && record_failure "a file name ran as a command"
  # No temporary directory is left behind, even after a failure ...
  TMPDIR="$work/tmp"
  export TMPDIR
  mkdir "$TMPDIR"
  sh "$typeset" -o "$work/x" "$work/undefined" 2>/dev/null
  sh "$typeset" -o "$work/y" "$work/keys" 2>/dev/null
  # ... nor when the reader of its messages has gone away.
  sh "$typeset" -o "$work/z" "$work/undefined" 2>&1 | true
  [ -z "$(ls -A "$TMPDIR")" ] || record_failure "temporary files left in TMPDIR"
  ;;
heights)
  # path HEIGHT: a path of HEIGHT keys, each the right child of the last.
  path() {
    awk -v h="$1" 'BEGIN { printf "\\pstree[levelsep=5mm, treesep=5mm]{0}{\n";
      for (i = 1; i < h - 1; i++) printf "\\Tn \\pstree{%d}{\n", i;
      printf "\\Tn %d ", h - 1; for (i = 1; i < h; i++) printf "}\n" }'
  }
  # 70 levels are past latex's 255 groups; dvilualatex takes over.
  path 70 >"$work/path"
  refuses "too tall for latex" "too tall" "$work/path" -engine latex
  typesets "70 levels" "$work/path" &&
    { grep -q '^This is LuaTeX' "$work/out.log" || record_failure "70 levels: not set by LuaTeX"; }
  draws "shape of 200 nodes and 76 levels" b -d -N200 -s51 &&
    { grep -q '^This is LuaTeX' "$work/out.log" || record_failure "76 levels: not set by LuaTeX"; }
  # dvips's stack ends at some 240 levels.
  path 260 >"$work/path"
  refuses "too tall for dvips" "too tall even for dvilualatex" "$work/path"
  ;;
sizes)
  # 5000 keys fill latex's main memory, but not the extra memory the script
  # asks for; without it they are refused at once (the script reads the
  # drawing in linear time).
  "$morvex" p -d -N5000 -s1 -t1mm '-n\Tc*{1pt}' >"$work/large" 2>/dev/null
  typesets "beyond latex's main memory" "$work/large" -engine latex
  extra_mem_top=0 extra_mem_bot=0
  export extra_mem_top extra_mem_bot
  refuses "too large" "too large for latex's memory" "$work/large" -engine latex
  unset extra_mem_top extra_mem_bot
  "$morvex" p -d -N3000 -s1 >"$work/wide" 2>/dev/null
  refuses "too wide" "too wide for TeX" "$work/wide"
  refuses "unknown engine" "-engine is auto, latex or lualatex" "$work/wide" -engine pdftex
  ;;
*)
  echo "unknown suite $suite"
  exit 2
  ;;
esac

[ "$failures" = 0 ] && echo "all cases of $suite passed"
[ "$failures" = 0 ]
