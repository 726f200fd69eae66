#!/bin/sh
# How long show() of a plain dialog takes under fluxbox and under openbox
# (each on its own virtual X server with a 40-pixel panel, as the screen
# tests run): the median of 20 dialogs, which must stay well under 50 ms,
# since nothing waits for the window manager's answer. Exits non-zero when a
# median is above 50 ms, or when a run gives no median.
#   bench/bench_show_x11.sh [path/to/bench_show_x11]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_show_x11}
bound=50
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
status=0
for wm in fluxbox openbox; do
  if ! out=$(/usr/bin/python3 "$here/../tests/ui/screen_x11.py" --wm "$wm" 1366x768 40 "$bin" "$wm"); then
    echo "the run under $wm failed" >&2
    status=1
    continue
  fi
  line=$(printf '%s\n' "$out" | grep '^show()' || true)
  [ -n "$line" ] && printf '%s\n' "$line"
  # The program prints its figures in the user's locale: 12,3 as well as 12.3.
  median=$(printf '%s\n' "$line" | sed -n 's/.* median \([0-9][0-9]*\([.,][0-9]*\)\{0,1\}\) ms.*/\1/p' | tr , .)
  if [ -z "$median" ]; then
    echo "no median from the run under $wm" >&2
    status=1
  elif LC_ALL=C awk -v m="$median" -v b="$bound" 'BEGIN { exit !(m + 0 > b + 0) }'; then
    echo "show() under $wm: median $median ms, above $bound ms" >&2
    status=1
  fi
done
exit "$status"
