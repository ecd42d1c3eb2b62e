#!/usr/bin/env bash
# Frame-overhead benchmark: CPU time per frame and peak memory of the engine
# on a near-empty screen (V-Sync off, no frame-rate limit), with the
# frame-time panel hidden and shown, next to a bare SDL3 loop that only
# clears and presents a window of the same size. Figures only; nothing is
# asserted.
#
#   bash bench/run.sh <build dir> [frames] [repeats] [screen]
#
# The screen defaults to text-demo, which clears the frame and draws one
# line of text: the least any screen of the program draws.
#
# Runs under Xvfb (a private one when DISPLAY is unset) with SDL's software
# renderer. Per-frame figures are the median over the repeats of
# (CPU of a long run - CPU of a short run) / (frame difference), which takes
# start-up and shut-down out; the plain total / frames is shown beside it.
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
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$0" "$@"
fi
# shellcheck source=bench/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

mkdir -p "$work/bare/home"
hidden_dir="$(engine_dir hidden false)"
shown_dir="$(engine_dir shown true)"

echo "Frame overhead, $frames frames (start-up taken out with $short-frame runs), window $size,"
echo "engine on --screen $screen, software renderer under Xvfb $DISPLAY, median of $repeats runs"
read -r bare_steady bare_total bare_rss bare_fps < <(measure run_bare "$work/bare")
read -r hid_steady hid_total hid_rss hid_fps < <(measure run_engine "$hidden_dir")
read -r shw_steady shw_total shw_rss shw_fps < <(measure run_engine "$shown_dir")

if ! grep -q "show_frame_time_graph = true" "$shown_dir/config/halvorn-engine.ini"; then
    echo "warning: the settings file was changed by the run" >&2
fi

awk -v bs="$bare_steady" -v bt="$bare_total" -v br="$bare_rss" -v bf="$bare_fps" \
    -v hs="$hid_steady" -v ht="$hid_total" -v hr="$hid_rss" -v hf="$hid_fps" \
    -v ss="$shw_steady" -v st="$shw_total" -v sr="$shw_rss" -v sf="$shw_fps" 'BEGIN {
    printf "\n%-26s %14s %14s %14s %10s\n", "", "CPU ms/frame", "incl. start-up", "max RSS KiB", "frames/s"
    printf "%-26s %14.4f %14.4f %14d %10d\n", "bare SDL3 loop", bs, bt, br, bf
    printf "%-26s %14.4f %14.4f %14d %10d\n", "engine, panel hidden", hs, ht, hr, hf
    printf "%-26s %14.4f %14.4f %14d %10d\n", "engine, panel shown", ss, st, sr, sf
    printf "\nengine (panel hidden) / bare loop: %.3fx CPU per frame (goal: at most 1.25x), %.2fx peak memory\n", hs / bs, hr / br
    printf "engine (panel shown)  / bare loop: %.3fx CPU per frame\n", ss / bs
    printf "frame-time panel: %+.4f ms CPU per frame (%+.1f%% over the hidden panel)\n", ss - hs, (ss - hs) * 100 / hs
}'
