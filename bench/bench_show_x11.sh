#!/bin/sh
# How long show() of a plain dialog takes under fluxbox and under openbox
# (each on its own virtual X server with a 40-pixel panel, as the screen
# tests run): the median of 20 dialogs, which must stay well under 50 ms,
# since nothing waits for the window manager's answer.
#   bench/bench_show_x11.sh [path/to/bench_show_x11]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bench/bench_show_x11}
[ -x "$bin" ] || { echo "bench binary not found: $bin" >&2; exit 1; }
for wm in fluxbox openbox; do
  /usr/bin/python3 "$here/../tests/ui/screen_x11.py" --wm "$wm" 1366x768 40 "$bin" "$wm" | grep '^show()'
done
