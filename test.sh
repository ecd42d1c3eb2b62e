#!/usr/bin/env bash
# Sets up everything the project needs, builds it four times (plain; with
# AddressSanitizer + UndefinedBehaviorSanitizer; the fuzz targets with clang;
# cross-built for Windows) and runs the tests of all four; the plain build's
# tests hold the Windows program's too, which run it under Wine.
# Whole-program tests need a display: a private Xvfb is started for them.
set -Eeuo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=setup/build.sh
source "$here/setup/build.sh"

halvorn_setup
# The tests' own X server, whatever display the caller has: its size is the
# one the tests expect, and no other program's windows share it.
# -displayfd lets it pick a free display number itself, so that parallel runs
# on one machine cannot collide. -noreset: by default an X server resets
# whenever its last client leaves, and a program connecting during that reset
# is refused ("x11 not available"); with tests starting and ending on all
# cores, that moment comes now and then.
xvfb_pid=""
wine_prefix=""
stop_servers() {
    if [[ -n "$wine_prefix" ]]; then
        WINEPREFIX="$wine_prefix" wineserver -k 2>/dev/null || true
        rm -rf "$wine_prefix"
    fi
    if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
halvorn_log "starting a private Xvfb for the tests"
display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap stop_servers EXIT
for _ in $(seq 1 100); do
    [[ -s "$display_file" ]] && break
    sleep 0.1
done
if [[ ! -s "$display_file" ]]; then
    halvorn_log "Xvfb did not start; check that the xvfb package is installed (setup/deps.sh)"
    exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$display_file")"
rm -f "$display_file"
halvorn_log "Xvfb is on display $DISPLAY"

# The Windows programs run under Wine in a prefix of this run's own, made
# once: the tests share it, or copy it for a run on an X server of its own
# (tests/support/wine.h).
wine_prefix="$(mktemp -d)"
export WINEPREFIX="$wine_prefix" WINEDEBUG=-all
halvorn_log "making a Wine prefix in $WINEPREFIX"
if ! wineboot -i >/dev/null 2>&1; then
    halvorn_log "wineboot could not make a Wine prefix; check that wine64 is installed (setup/windows.sh)"
    exit 1
fi
# Without Wine's crash dialog a crashed program ends at once with its
# exception's code, instead of waiting for the dialog to be answered until its
# test times out. The wineserver writes the registry out as it ends.
if ! wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1; then
    halvorn_log "could not turn Wine's crash dialog off in $WINEPREFIX"
    exit 1
fi
wineserver -w

halvorn_build "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHALVORN_WINDOWS_PROGRAM_DIR="$here/build-windows/bin"
halvorn_build_windows "$here/build-windows" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
halvorn_build "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DHALVORN_SANITIZE=ON
# The fuzz targets need clang's libFuzzer; set-up installs clang-14.
halvorn_build "$here/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVORN_FUZZ=ON -DHALVORN_TESTS=OFF \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14

run_ctest() {
    local dir="$1"
    shift
    halvorn_log "running the tests in $dir"
    (cd "$dir" && env "$@" ctest --output-on-failure --no-tests=error --timeout 300 -j "$(nproc)")
}

status=0
run_ctest "$here/build" || status=1
run_ctest "$here/build-asan" \
    LD_PRELOAD="$here/build-asan/tests/libhalvorn_keep_loaded.so" \
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:verify_asan_link_order=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    LSAN_OPTIONS="suppressions=$here/tests/sanitizer/lsan.supp:print_suppressions=0" || status=1
# Replays every fuzz corpus, then fuzzes each target for a short fixed time.
run_ctest "$here/build-fuzz" || status=1
# The cross-built unit and mixer tests, each run under Wine in the prefix above.
run_ctest "$here/build-windows" || status=1

if [[ "$status" -ne 0 ]]; then
    halvorn_log "some tests failed (see above)"
    exit 1
fi
halvorn_log "all tests passed in every build"
