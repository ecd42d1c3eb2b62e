#!/bin/sh
# run_under_wine.sh WINE PROGRAM [ARGUMENTS...]
# Runs a cross-built program under Wine for CTest, with its output passed on
# through a file. Wine starts its background processes (its services, the
# desktop) from the first program that needs them, and they keep that
# program's standard output and error open for as long as Wine runs: given
# CTest's pipe, they would make CTest wait for the test long after it ended.
wine="$1"
shift
output="$(mktemp)" || exit 1
"$wine" "$@" >"$output" 2>&1
status=$?
cat "$output"
rm -f "$output"
exit "$status"
