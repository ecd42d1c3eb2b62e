#!/usr/bin/env bash
# Frame-overhead benchmark: CPU time per frame and peak memory of the engine
# on a near-empty screen (V-Sync off, no frame-rate limit), with the
# frame-time panel hidden and shown, next to a bare SDL3 loop that only
# clears and presents a window of the same size; then the time from start to
# the first presented frame and out ("--quit-at 1") next to the bare loop
# doing the same. Both on each of SDL's renderers available here: software,
# and OpenGL (Mesa's llvmpipe under Xvfb). Figures only; nothing is asserted.
#
#   bash bench/run.sh <build dir> [frames] [repeats] [screen]
#
# The screen defaults to text-demo, which clears the frame and draws one
# line of text: the least any screen of the program draws.
#
# Runs under Xvfb (a private one when DISPLAY is unset). Per-frame figures
# are the median over the repeats of (CPU of a long run - CPU of a short
# run) / (frame difference), which takes start-up and shut-down out; the
# plain total / frames is shown beside it. Start-up figures are the median
# wall time of 5 x repeats runs of each, engine and bare loop taking turns.
set -Eeuo pipefail

if [[ $# -lt 1 ]]; then
    echo "usage: bash bench/run.sh <build dir> [frames] [repeats] [screen]" >&2
    exit 2
fi
build="$(cd "$1" && pwd)"
frames="${2:-3000}"
repeats="${3:-3}"
screen="${4:-text-demo}"
size="800x450"
if [[ -z "${DISPLAY:-}" && -z "${HALVORN_BENCH_IN_XVFB:-}" ]]; then
    export HALVORN_BENCH_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" bash "$0" "$@"
fi
# shellcheck source=bench/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

mkdir -p "$work/bare/home"
hidden_dir="$(engine_dir hidden false)"
shown_dir="$(engine_dir shown true)"

# Wall seconds of one run, from its start to its exit.
wall() {
    local dir="$1" start end
    shift
    start="$EPOCHREALTIME"
    (cd "$dir" && HOME="$dir/home" "$@" >"$dir/output.txt" 2>&1) ||
        { echo "run failed: $*" >&2; cat "$dir/output.txt" >&2; exit 1; }
    end="$EPOCHREALTIME"
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}

# Prints "engine_seconds bare_seconds" for one frame and out.
measure_startup() {
    local runs=$((5 * repeats)) engine_times="" bare_times=""
    for ((i = 0; i < runs; i++)); do
        engine_times+="$(wall "$hidden_dir" "$engine" --screen "$screen" --window-size "$size" --quit-at 1 --no-config-save)"$'\n'
        bare_times+="$(wall "$work/bare" "$bare" 1 "$size")"$'\n'
    done
    printf '%s %s\n' "$(printf '%s' "$engine_times" | median)" "$(printf '%s' "$bare_times" | median)"
}

echo "Frame overhead, $frames frames (start-up taken out with $short-frame runs), window $size,"
echo "engine on --screen $screen under Xvfb $DISPLAY, median of $repeats runs"
for renderer in software opengl; do
    export SDL_RENDER_DRIVER="$renderer"
    read -r bare_steady bare_total bare_rss bare_fps < <(measure run_bare "$work/bare")
    read -r hid_steady hid_total hid_rss hid_fps < <(measure run_engine "$hidden_dir")
    read -r shw_steady shw_total shw_rss shw_fps < <(measure run_engine "$shown_dir")
    read -r engine_start bare_start < <(measure_startup)
    used="$(sed -n 's/^\[ENGINE\] Video driver: .*, renderer: //p' "$hidden_dir/halvorn-engine.log")"

    if ! grep -q "show_frame_time_graph = true" "$shown_dir/config/halvorn-engine.ini"; then
        echo "warning: the settings file was changed by the run" >&2
    fi

    awk -v r="$renderer" -v u="$used" \
        -v bs="$bare_steady" -v bt="$bare_total" -v br="$bare_rss" -v bf="$bare_fps" \
        -v hs="$hid_steady" -v ht="$hid_total" -v hr="$hid_rss" -v hf="$hid_fps" \
        -v ss="$shw_steady" -v st="$shw_total" -v sr="$shw_rss" -v sf="$shw_fps" \
        -v es="$engine_start" -v bu="$bare_start" 'BEGIN {
        printf "\nSDL_RENDER_DRIVER=%s (the engine reports renderer %s)\n", r, u
        printf "%-26s %14s %14s %14s %10s %12s\n", "", "CPU ms/frame", "incl. start-up", "max RSS KiB", "frames/s", "1 frame, s"
        printf "%-26s %14.4f %14.4f %14d %10d %12.3f\n", "bare SDL3 loop", bs, bt, br, bf, bu
        printf "%-26s %14.4f %14.4f %14d %10d %12.3f\n", "engine, panel hidden", hs, ht, hr, hf, es
        printf "%-26s %14.4f %14.4f %14d %10d\n", "engine, panel shown", ss, st, sr, sf
        printf "engine (panel hidden) / bare loop: %.3fx CPU per frame (goal: at most 1.25x), %.2fx peak memory\n", hs / bs, hr / br
        printf "engine (panel shown)  / bare loop: %.3fx CPU per frame\n", ss / bs
        printf "frame-time panel: %+.4f ms CPU per frame (%+.1f%% over the hidden panel)\n", ss - hs, (ss - hs) * 100 / hs
        printf "start to first presented frame and out: %.3f s against %.3f s, %.3fx (goal: at most 1.10x)\n", es, bu, es / bu
    }'
done
