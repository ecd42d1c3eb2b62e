#!/usr/bin/env bash
# Per-screen cost: CPU time per frame of each demonstration screen (V-Sync
# off, no frame-rate limit, panel hidden) next to the bare SDL3 loop at the
# same window size. Figures only; nothing is asserted.
#
#   bash bench/screens.sh <build dir> [frames] [repeats] [size] [screen...]
#
# Defaults: 1500 frames, 3 repeats, 1280x720, every demonstration screen.
# SDL_RENDER_DRIVER picks the renderer (software by default; opengl runs on
# Mesa's llvmpipe under Xvfb). Per-frame figures are medians of
# (CPU of a long run - CPU of a short run) / (frame difference).
set -Eeuo pipefail

if [[ $# -lt 1 ]]; then
    echo "usage: bash bench/screens.sh <build dir> [frames] [repeats] [size] [screen...]" >&2
    exit 2
fi
if [[ -z "${DISPLAY:-}" && -z "${HALVORN_BENCH_IN_XVFB:-}" ]]; then
    export HALVORN_BENCH_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$0" "$@"
fi
build="$(cd "$1" && pwd)"
frames="${2:-1500}"
repeats="${3:-3}"
size="${4:-1280x720}"
shift $(($# < 4 ? $# : 4))
screens=("$@")
if [[ ${#screens[@]} -eq 0 ]]; then
    screens=(text-demo texture-demo tilemap-demo sprite-demo platformer-demo gamepad-demo
             logical-demo input-demo audio-demo physics-demo)
fi
screen=""
# shellcheck source=bench/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

mkdir -p "$work/bare/home"
dir="$(engine_dir screens false)"
echo "Per-screen cost, $frames frames (start-up taken out with $short-frame runs), window $size,"
echo "renderer $SDL_RENDER_DRIVER under Xvfb $DISPLAY, median of $repeats runs"
read -r bare_steady _ bare_rss _ < <(measure run_bare "$work/bare")
printf '\n%-18s %14s %10s %14s\n' "" "CPU ms/frame" "x bare" "max RSS KiB"
printf '%-18s %14.4f %10s %14d\n' "bare SDL3 loop" "$bare_steady" "1.000" "$bare_rss"
for screen in "${screens[@]}"; do
    read -r steady _ rss _ < <(measure run_engine "$dir")
    awk -v n="$screen" -v s="$steady" -v b="$bare_steady" -v r="$rss" \
        'BEGIN { printf "%-18s %14.4f %10.3f %14d\n", n, s, s / b, r }'
done
