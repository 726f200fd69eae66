#!/usr/bin/env bash
# scripts/ctest_beside.sh leaves ctest --rerun-failed the failures of both of
# its runs, whichever run ends last: on a small project of its own with a
# failing and a passing test on each side, the failing test of the one side
# or of the other ending a while after everything else. The tests that match
# come first in the list, so that the other run's own numbers (ctest -E
# numbers only the tests it keeps) name other tests in the whole list.
#   ctest_beside_test.sh CTEST_BESIDE_SH
set -uo pipefail
beside_sh=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/quorel-beside-test-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work
faults=()
for late in x11_fails other_fails; do
  src=$work/$late/src build=$work/$late/build
  mkdir -p "$src"
  {
    echo 'cmake_minimum_required(VERSION 3.20)'
    echo 'project(beside NONE)'
    echo 'enable_testing()'
    for name in x11_passes x11_fails other_passes other_fails; do
      case $name in
        *passes) command='exit 0' ;;
        "$late") command='sleep 2; exit 1' ;;
        *) command='exit 1' ;;
      esac
      echo "add_test(NAME $name COMMAND sh -c \"$command\")"
    done
  } > "$src/CMakeLists.txt"
  cmake -S "$src" -B "$build" -G Ninja > "$work/$late/configure.log" 2>&1 || {
    cat "$work/$late/configure.log"
    exit 2
  }
  if bash "$beside_sh" "$build" x11 2 > "$work/$late/run.log" 2>&1; then
    faults+=("$late last: the script passed though a test on each side failed")
  fi
  rerun=$(cd "$build" && ctest --rerun-failed -N 2>&1 | sed -n 's/^ *Test *#[0-9]*: //p' | sort | tr '\n' ' ')
  if [ "$rerun" != "other_fails x11_fails " ]; then
    faults+=("$late last: ctest --rerun-failed runs '$rerun', not 'other_fails x11_fails '")
  fi
done
if [ ${#faults[@]} -gt 0 ]; then
  printf '%s\n' "${faults[@]}"
  exit 1
fi
echo "ctest --rerun-failed runs the failures of both runs"
