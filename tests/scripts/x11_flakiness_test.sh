#!/usr/bin/env bash
# bench/x11_flakiness.sh judges each batch's skips as the test command does:
# a skip that tests/declared_skips.txt does not declare for the optimised
# test phase with the message the test gave fails the batch and is named and
# counted; a declared skip passes, as does a batch without skips; a batch
# whose tests left no report fails. On small projects of its own whose one
# "x11" test writes a planted GoogleTest report, one batch without load.
# The skips are read by the judges' python3 (QUOREL_PYTHON, else Debian's),
# never by the python3 first on PATH, which here fails whatever it is asked.
#   x11_flakiness_test.sh X11_FLAKINESS_SH
set -uo pipefail
script=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/quorel-flakiness-test-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work
faults=()
mkdir "$work/bin"
printf '#!/bin/sh\necho "the python3 first on PATH ran" >&2\nexit 3\n' > "$work/bin/python3"
chmod +x "$work/bin/python3"

# report [SUITE.TEST MESSAGE]: a report as GoogleTest writes it, one test that
# ran and, where given, one skip with its place before its message.
report() {
  local cases='<testcase name="Ran" status="run" result="completed" classname="Other" />'
  if [ $# -eq 2 ]; then
    local text="/src/tests/ui/WindowScreenFit_test.cpp:12&#x0A;$2"
    cases+="<testcase name=\"${1#*.}\" status=\"run\" result=\"skipped\" classname=\"${1%%.*}\">"
    cases+="<skipped message=\"$text\"/></testcase>"
  fi
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo "<testsuites name=\"AllTests\"><testsuite name=\"s\">$cases</testsuite></testsuites>"
}

declared=WindowScreenFit.MainWindowShowsItsStateLabelsWhole
# name|the report's skip ("-": no report at all)|exit status|the lines the output must hold (";" apart)
cases=(
  "no skip||0|batch 1 (loaded): all 1 passed;0 undeclared skips"
  "a declared skip|$declared:the state labels need a screen of 1024 pixels or more|0|0 undeclared skips"
  "an undeclared skip|Planted.Skipped:a judge went missing|1|NOT DECLARED  Planted.Skipped;1 undeclared skips"
  "a declared name with another message|$declared:a fault, not a narrow screen|1|NOT DECLARED  $declared"
  "no report|-|1|no test binary left a report"
)
n=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name skip status lines <<< "$entry"
  IFS=';' read -r -a wanted <<< "$lines"
  n=$((n + 1))
  dir=$work/case$n
  mkdir -p "$dir/src"
  if [ "$skip" = - ]; then
    command='exit 0'
  else
    if [ -n "$skip" ]; then report "${skip%%:*}" "${skip#*:}"; else report; fi > "$dir/report.xml"
    # The test runs in the planted build folder: the report is named by its
    # place beside it, so that no path of the work folder lands in the line.
    command='cp ../report.xml "$QUOREL_TEST_REPORTS/planted-$$-1.xml"'
  fi
  {
    echo 'cmake_minimum_required(VERSION 3.20)'
    echo 'project(planted NONE)'
    echo 'enable_testing()'
    echo "add_test(NAME ui_x11_planted COMMAND sh -c [[$command]])"
  } > "$dir/src/CMakeLists.txt"
  if ! cmake -S "$dir/src" -B "$dir/build" > "$dir/cmake.log" 2>&1; then
    faults+=("$name: the planted project did not configure: $(tail -3 "$dir/cmake.log")")
    continue
  fi
  out=$(PATH="$work/bin:$PATH" bash "$script" --load 0 "$dir/build" 1 2>&1)
  got=$?
  if [ "$got" -ne "$status" ]; then
    faults+=("$name: exit $got, expected $status: $out")
    continue
  fi
  for line in "${wanted[@]}"; do
    grep -qF -- "$line" <<< "$out" || faults+=("$name: no line with \"$line\" in: $out")
  done
done
if [ ${#faults[@]} -gt 0 ]; then
  printf 'FAIL %s\n' "${faults[@]}"
  exit 1
fi
echo "all ${#cases[@]} cases as expected"
