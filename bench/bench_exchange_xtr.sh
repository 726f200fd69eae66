#!/bin/sh
# Speed of the byte-order and line-end services and of the STL export, in one
# script. Each timed side: one warm-up run, then the median of 3.
#  1. byte order of a 512 MB file against cp (target: ours/cp <= 2 for g 2,
#     4 and 8) and against dd conv=swab bs=1M (target: ours/dd <= 1 for g 2);
#  2. line ends of a 200 MB text against cp (target: ours/cp <= 4);
#  3. STL of a 1000 x 1000 terrain model, surface in mode -1, against a loop
#     writing the same lines with snprintf into one buffered stream
#     (target: ours/loop <= 1).
#   bench/bench_exchange_xtr.sh [path/to/bench_exchange_xtr] [MB swap] [MB text] [STL size]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_exchange_xtr}
mb=${2:-512}
tmb=${3:-200}
size=${4:-1000}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorel_xtr.XXXXXX")
trap 'rm -rf "$work"' EXIT

ours() { "$bin" "$@" >/dev/null; for i in 1 2 3; do "$bin" "$@" | sed -n 's/^seconds=//p'; done | sort -n | sed -n 2p; }
timed() {
  "$@" >/dev/null 2>&1
  for i in 1 2 3; do
    s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N)
    echo "$s $e" | awk '{ printf "%.4f\n", $2 - $1 }'
  done | sort -n | sed -n 2p
}
ratio() { awk -v o="$2" -v r="$3" -v t="$4" -v n="$1" 'BEGIN { printf "%s: ours %.3f s  reference %.3f s  ratio %.2f (target <= %s)\n", n, o, r, o / r, t }'; }

head -c $((mb * 1000000)) /dev/urandom >"$work/bin.src"
cp_t=$(timed cp "$work/bin.src" "$work/cp.out")
dd_t=$(timed dd if="$work/bin.src" of="$work/dd.out" conv=swab bs=1M)
for g in 2 4 8; do
  o=$(ours --swap "$work/bin.src" "$work/bin.out" "$g")
  ratio "byte order g $g, $mb MB, against cp" "$o" "$cp_t" 2
  [ "$g" = 2 ] && ratio "byte order g 2, $mb MB, against dd conv=swab" "$o" "$dd_t" 1
done
rm -f "$work/bin.src" "$work/bin.out" "$work/cp.out" "$work/dd.out"

# A text of lines of 40 characters with mixed line ends.
/usr/bin/python3 - "$work/text.src" "$tmb" <<'PY'
import sys
line = b"1234567.890 2345678.901 123.456 abcdefgh"
ends = [b"\r\n", b"\n", b"\r", b"\n\r", b"\r\n\r\n"]
chunk = b"".join(line + ends[k % 5] for k in range(10000))
n = int(sys.argv[2]) * 1000000 // len(chunk) + 1
with open(sys.argv[1], "wb") as f:
    for _ in range(n):
        f.write(chunk)
PY
cp_t=$(timed cp "$work/text.src" "$work/cp.out")
o=$(ours --crlf "$work/text.src" "$work/text.out")
ratio "line ends, $tmb MB, against cp" "$o" "$cp_t" 4
rm -f "$work/text.src" "$work/text.out" "$work/cp.out"

o=$(ours --stl "$work/a.stl" "$size")
r=$(ours --stl-ref "$work/b.stl" "$size")
ratio "STL $size x $size mode -1 against snprintf loop" "$o" "$r" 1
