#!/usr/bin/env bash
# How long a window manager's own frames last: a figure per window manager
# and setting, never a pass or fail. For each setting of the X11 screen runs
# (openbox on the laptop screen at scales 1, 1.25 and 2 and on the large one
# at 1.5; fluxbox with the panel, with only its toolbar, and at scale 2;
# icewm) it runs the screen tests' dialog openings and the main window's way
# back from maximised RUNS times on a quiet machine and RUNS times pinned to
# two cores beside two busy loops pinned there, each on its own X server
# (tests/ui/screen_x11.py), while bench/x11_wm_frames.py records the server.
# Prints one table, a row per setting and load, of the median and maximum in
# milliseconds, from the server's clock, of: the way back from the window
# manager's announcement to the first frame inside the work area ("back"),
# each of the window manager's own steps on that way ("steps"), the time a
# frame lay outside before the program's first request acted ("out"), and an
# opening from the program's map request to its frame on the screen ("open",
# "open max." for the main window mapped maximised; "open out" as "out").
# A failing screen test is marked in the runs column (F) and still measured.
# Exits non-zero only when it could not measure (no record, no figures, or a
# way back or an opening whose end it never saw).
#   bash bench/x11_wm_frames.sh [--cores LIST] BUILD_DIR [RUNS]
# --cores: the two cores of the busy runs (taskset's list, default 0,1).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cores=0,1
if [ "${1:-}" = --cores ]; then
  cores=$2
  shift 2
fi
if [ $# -lt 1 ] || [ $# -gt 2 ] || ! [[ ${2:-5} =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [--cores LIST] BUILD_DIR [RUNS]" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
runs=${2:-5}
binary=$build/tests/ui/ui_tests
[ -x "$binary" ] || { echo "no ui_tests in $build/tests/ui: build the target ui_tests first" >&2; exit 2; }
runner=$here/../tests/ui/screen_x11.py
recorder=$here/x11_wm_frames.py
filter=WindowScreenFit.DialogsThatAppearInsideStayWhereTheyAppeared
filter+=:WindowScreenFit.MainWindowRestoredFromMaximisedLiesInsideTheAvailableArea
# name=window manager:scale:screen:panel height (0: the window manager's own
# toolbar or taskbar only)
settings=(openbox_1366x768=openbox:1:1366x768:40 openbox_1366x768_x1.25=openbox:1.25:1366x768:40
          openbox_1366x768_x2=openbox:2:1366x768:40 openbox_1920x1080_x1.5=openbox:1.5:1920x1080:40
          fluxbox_1366x768=fluxbox:1:1366x768:40 fluxbox_1366x768_toolbar=fluxbox:1:1366x768:0
          fluxbox_1366x768_x2=fluxbox:2:1366x768:40 icewm_1366x768=icewm:1:1366x768:40)
work=$(mktemp -d "${TMPDIR:-/tmp}/quorel-wm-frames-XXXXXX")
load_pids=()
stop_load() {
  if [ ${#load_pids[@]} -gt 0 ]; then
    kill "${load_pids[@]}" 2>/dev/null
    wait "${load_pids[@]}" 2>/dev/null
  fi
  load_pids=()
}
trap 'stop_load; rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

tables=()
for load in quiet busy; do
  pin=()
  if [ $load = busy ]; then
    pin=(taskset -c "$cores")
    # Two busy loops on the two cores, ended by themselves should this
    # script be killed before it ends them.
    for _ in 1 2; do
      taskset -c "$cores" timeout 7200 sh -c 'while :; do :; done' &
      load_pids+=($!)
    done
  fi
  echo "$load: load average $(cut -d' ' -f1-3 /proc/loadavg)${pin:+, pinned to cores $cores beside two busy loops}"
  for setting in "${settings[@]}"; do
    name=${setting%%=*}
    IFS=: read -r wm scale screen panel <<< "${setting#*=}"
    for ((r = 1; r <= runs; r++)); do
      out=$work/$name-$load-$r.json
      log=$work/$name-$load-$r.log
      QUOREL_SCREEN_OPENINGS=1 QUOREL_SOURCE_DIR=$here/.. \
        "${pin[@]}" /usr/bin/python3 "$runner" --wm "$wm" --scale "$scale" "$screen" "$panel" \
        /usr/bin/python3 "$recorder" record --out "$out" -- "$binary" --gtest_filter="$filter" > "$log" 2>&1
      if [ ! -s "$out" ]; then
        echo "$name ($load) run $r gave no figures:" >&2
        tail -5 "$log" >&2
      fi
      tables+=("$name $load=$out")
    done
  done
  stop_load
done
echo
/usr/bin/python3 "$recorder" table "${tables[@]}"
