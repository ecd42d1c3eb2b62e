#!/usr/bin/env bash
# The Windows build under Wine next to the Linux build: CPU time per frame of
# the text, tilemap and physics screens (V-Sync off, no frame-rate limit,
# panel hidden), same renderer, same window size. Figures only; nothing is
# asserted.
#
#   bash bench/windows.sh <Linux build dir> <Windows build dir> [frames] [repeats] [size] [screen...]
#
# Defaults: 1500 frames, 3 repeats, 1280x720, text-demo tilemap-demo
# physics-demo. SDL_RENDER_DRIVER picks the renderer (software by default);
# the software renderer's frames reach the window through the platform's
# plain window surface on both (SDL_FRAMEBUFFER_ACCELERATION=0 unless set),
# not through Mesa's OpenGL on Linux. The X server's own work is not counted.
# Per-frame figures are medians of (CPU of a long run - CPU of a short run) /
# (frame difference). Under Wine, part of the work is done by the Wine
# server on the program's behalf; its CPU time is counted with the program's
# and shown on its own as well. Runs in a copy of WINEPREFIX when set, else
# in a new prefix; either is removed with its Wine server at the end.
set -Eeuo pipefail

if [[ $# -lt 2 ]]; then
    echo "usage: bash bench/windows.sh <Linux build dir> <Windows build dir> [frames] [repeats] [size] [screen...]" >&2
    exit 2
fi
if [[ -z "${DISPLAY:-}" && -z "${HALVORN_BENCH_IN_XVFB:-}" ]]; then
    export HALVORN_BENCH_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" bash "$0" "$@"
fi
build="$(cd "$1" && pwd)"
windows_build="$(cd "$2" && pwd)"
frames="${3:-1500}"
repeats="${4:-3}"
size="${5:-1280x720}"
shift $(($# < 5 ? $# : 5))
screens=("$@")
if [[ ${#screens[@]} -eq 0 ]]; then
    screens=(text-demo tilemap-demo physics-demo)
fi
screen=""
export SDL_FRAMEBUFFER_ACCELERATION="${SDL_FRAMEBUFFER_ACCELERATION:-0}"
# shellcheck source=bench/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

windows_engine="$windows_build/bin/HalvornEngine.exe"
[[ -f "$windows_engine" ]] || { echo "missing $windows_engine (build the Windows program first)" >&2; exit 1; }
export WINEDEBUG=-all
# The runs have a Wine prefix of their own, so that the Wine server stopped
# at the end is theirs alone: a caller's prefix is copied, not used.
caller_prefix="${WINEPREFIX:-}"
export WINEPREFIX="$work/wine-prefix"
if [[ -n "$caller_prefix" ]]; then
    cp -a "$caller_prefix" "$WINEPREFIX"
else
    wineboot -i >/dev/null 2>&1
fi
# One Wine server for the whole run, so that its CPU time can be read.
wineserver -w
wineserver -p
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
# The server works in a folder named after the prefix's device and inode.
server_dir="server-$(stat -c %D "$WINEPREFIX")-$(printf '%x' "$(stat -c %i "$WINEPREFIX")")"
server_pid=""
for _ in $(seq 1 50); do
    for pid in $(pgrep -f wineserver -U "$(id -u)"); do
        [[ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" == */"$server_dir" ]] && server_pid="$pid"
    done
    [[ -n "$server_pid" ]] && break
    sleep 0.1
done
[[ -n "$server_pid" ]] || { echo "could not find the Wine server of $WINEPREFIX" >&2; exit 1; }

# CPU seconds the Wine server has used so far.
server_cpu() {
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f\n", ($14 + $15) / hz }' "/proc/$server_pid/stat"
}

# A run under Wine; prints "cpu_seconds max_rss_kib wall_seconds", the
# server's CPU time during the run included, and keeps that part in
# $work/server-<frames>.txt.
run_windows() {
    local dir="$1" n="$2" before after line
    before="$(server_cpu)"
    line="$(timed "$dir" env -u SDL_VIDEO_DRIVER wine "$windows_engine" --screen "$screen" --window-size "$size" --quit-at "$n" --no-config-save)"
    after="$(server_cpu)"
    awk -v a="$after" -v b="$before" '{ printf "%.3f %d %.3f\n", $1 + a - b, $2, $3 }' <<<"$line"
    awk -v a="$after" -v b="$before" 'BEGIN { printf "%.3f\n", a - b }' >>"$work/server-$n.txt"
}

# The median server share of a frame, from the runs measure made.
server_per_frame() {
    paste "$work/server-$frames.txt" "$work/server-$short.txt" | median_of '($1 - $2) * 1000 / (n - s)' |
        awk '{ printf "%.4f\n", $1 }'
}

dir="$(engine_dir windows false)"
echo "Linux build and Windows build under Wine ($(wine --version)), $frames frames (start-up taken out"
echo "with $short-frame runs), window $size, renderer $SDL_RENDER_DRIVER under Xvfb $DISPLAY, median of $repeats runs"
printf '\n%-14s %14s %14s %8s %18s\n' "" "Linux ms/frame" "Wine ms/frame" "x Linux" "of it Wine server"
for screen in "${screens[@]}"; do
    rm -f "$work"/server-*.txt
    read -r linux _ _ _ < <(measure run_engine "$dir")
    read -r windows _ _ _ < <(measure run_windows "$dir")
    awk -v n="$screen" -v l="$linux" -v w="$windows" -v s="$(server_per_frame)" \
        'BEGIN { printf "%-14s %14.4f %14.4f %8.3f %18.4f\n", n, l, w, w / l, s }'
done
