#!/bin/sh
# scripts/uniform-height-plot and scripts/model-table on builds of
# stand-ins: their error paths (a usage error, a build without the tools, a
# tool that fails, a picture that cannot be written) each end with status
# 1, one message, and an earlier picture kept as it was; and
# uniform-height-plot, on a stand-in of morvex-uniform that draws few small
# trees, writes its picture and prints the verdicts as one table.
#   repo_scripts_test.sh SOURCE_DIR BIN_DIR
set -u
source_dir=$1
bin=$2

# shellcheck source-path=SCRIPTDIR source=../support/suite.sh
. "$source_dir/tests/support/suite.sh"
scratch_dir repo-scripts-test
command -v gnuplot >/dev/null 2>&1 || {
  echo "SKIPPED: gnuplot missing (scripts/install-deps docs installs it)"
  exit 77
}
mkdir "$work/tmp"
TMPDIR=$work/tmp
export TMPDIR

# A build of the real programs, but a morvex-uniform of at most 1000 nodes
# and 5 trees; a build whose tools fail; an empty one.
mkdir -p "$work/small/bin" "$work/failing/bin" "$work/empty/bin"
cat >"$work/small/bin/morvex-uniform" <<EOS
#!/bin/sh
for a; do
  case "\$a" in
    -N*) n=\${a#-N}; [ "\$n" -le 1000 ] || n=1000 ;;
    -s*) s=\$a ;;
  esac
done
exec "$bin/morvex-uniform" b -T "-N\$n" -r5 "\$s"
EOS
ln -s "$bin/morvex-theory" "$work/small/bin/"
for tool in morvex-uniform morvex-theory morvex-sweep lumetra; do
  printf '#!/bin/sh\necho "%s: out of order" >&2\nexit 1\n' "$tool" >"$work/failing/bin/$tool"
done
chmod +x "$work/small/bin/morvex-uniform" "$work/failing/bin"/*

# fails WHAT MESSAGE SCRIPT ARGUMENTS...: status 1, MESSAGE on standard
# error, the earlier picture $work/kept.png untouched, nothing left in TMPDIR.
printf 'an earlier picture\n' >"$work/kept.png"
cp "$work/kept.png" "$work/kept.expected"
fails() {
  what=$1 message=$2 script=$3
  shift 3
  sh "$source_dir/scripts/$script" "$@" >"$work/stdout" 2>"$work/stderr"
  status=$?
  [ "$status" = 1 ] || record_failure "$what: status $status, not 1: $(cat "$work/stderr")"
  grep -qF -- "$message" "$work/stderr" || record_failure "$what: no '$message' in: $(cat "$work/stderr")"
  cmp -s "$work/kept.png" "$work/kept.expected" || record_failure "$what: the earlier picture was changed"
  [ -z "$(ls -A "$work/tmp")" ] || { record_failure "$what: left $(ls "$work/tmp")"; rm -rf "$work/tmp"/*; }
  [ -z "$(find "$work" -name '.*.part')" ] || record_failure "$what: left a partial picture"
}

for script in uniform-height-plot model-table; do
  fails "$script: an unknown option" "usage: $script [-b BUILD] [-o PLOT.png]" "$script" -x
  fails "$script: -b without its value" "-b needs a directory" "$script" -b
  fails "$script: a build without the tools" "$work/empty/bin/" "$script" -b "$work/empty" -o "$work/kept.png"
done
fails "uniform-height-plot: a failing morvex-uniform" "morvex-uniform failed with status 1" uniform-height-plot \
  -b "$work/failing" -o "$work/kept.png"
grep -qF "morvex-uniform: out of order" "$work/stderr" ||
  record_failure "a failing morvex-uniform: its words not shown: $(cat "$work/stderr")"
fails "model-table: a failing sweep" "morvex-sweep failed with status 1" model-table -b "$work/failing" -o "$work/kept.png"
fails "uniform-height-plot: a picture in no folder" "cannot write '$work/none/p.png'" \
  uniform-height-plot -b "$work/small" -o "$work/none/p.png"

# The stand-in's run: the picture, and one table of 25 sizes' verdicts.
sh "$source_dir/scripts/uniform-height-plot" -b "$work/small" -o "$work/kept.png" \
  >"$work/stdout" 2>"$work/stderr"
status=$?
[ "$status" = 0 ] || record_failure "a small run: status $status: $(cat "$work/stderr")"
[ "$(head -c 4 "$work/kept.png" | od -An -c | tr -d ' ')" = "211PNG" ] ||
  record_failure "a small run: no PNG written"
[ "$(grep -c '^N	trees	height	height-se	' "$work/stdout")" = 1 ] || record_failure "a small run: not one header"
[ "$(grep -c '^[0-9]*	5	' "$work/stdout")" = 25 ] ||
  record_failure "a small run: not 25 rows of 5 trees: $(cat "$work/stdout")"

[ "$failures" = 0 ]
