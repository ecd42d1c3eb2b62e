#!/bin/sh
# run_under_wine.sh WINE RUNNER PROGRAM [ARGUMENTS...]
# Runs a cross-built test program under Wine for CTest:
# - started by the runner (tests/support/wine_run.c), whose report of the
#   program's exit code is this script's exit code: the Unix exit status of a
#   Windows program can be a SIGKILL from the wineserver on a busy machine;
# - with its output passed on through a file. Wine starts its background
#   processes (its services, the desktop) from the first program that needs
#   them, and they keep that program's standard output and error open for as
#   long as Wine runs: given CTest's pipe, they would make CTest wait for the
#   test long after it ended;
# - without XInput: Wine 8's XInput unloads while its device thread may still
#   be on the way out of it, which crashes that thread as SDL quits, now and
#   then. No test uses an XInput device;
# - started again when it ended without a byte of output: on a busy machine
#   Wine now and then fails to start a process at all, and a test program
#   always writes its first line before anything else.
wine="$1"
runner="$2"
program="$3"
shift 3
output="$(mktemp)" || exit 1
# The program's path on Wine's drive Z:, the root.
windows_program="Z:$(printf '%s' "$program" | tr / '\\')"
attempt=1
while :; do
    SDL_XINPUT_ENABLED=0 "$wine" "$runner" "$windows_program" "$@" >"$output" 2>&1
    status=$?
    if [ "$status" -eq 0 ] || [ -s "$output" ] || [ "$attempt" -ge 3 ]; then break; fi
    echo "run_under_wine.sh: wine ended with status $status before the program started; starting it again" >&2
    attempt=$((attempt + 1))
done
mark="halvorn-wine-run: exit code "
reported="$(tail -n 1 "$output" | sed -n "s/^$mark\([0-9]*\)\$/\1/p")"
if [ -n "$reported" ]; then
    sed '$d' "$output"
    status=$((reported % 256))
else
    cat "$output"
    echo "run_under_wine.sh: no exit code from the runner; wine ended with status $status" >&2
fi
rm -f "$output"
exit "$status"
