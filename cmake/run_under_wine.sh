#!/bin/sh
# run_under_wine.sh WINE PROGRAM [ARGUMENTS...]
# Runs a cross-built program under Wine for CTest:
# - with its output passed on through a file. Wine starts its background
#   processes (its services, the desktop) from the first program that needs
#   them, and they keep that program's standard output and error open for as
#   long as Wine runs: given CTest's pipe, they would make CTest wait for the
#   test long after it ended;
# - through Wine's start, which waits for the program and ends with its exit
#   code: once a Windows program has exited, the wineserver gives its Unix
#   process one second to be gone and then kills it, which a busy machine can
#   outlast (/b keeps the standard handles);
# - without XInput: Wine 8's XInput unloads while its device thread may still
#   be on the way out of it, which crashes that thread as SDL quits, now and
#   then. No test uses an XInput device.
wine="$1"
shift
output="$(mktemp)" || exit 1
SDL_XINPUT_ENABLED=0 "$wine" start /b /wait /unix "$@" >"$output" 2>&1
status=$?
cat "$output"
rm -f "$output"
exit "$status"
