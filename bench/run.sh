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
short=$((frames / 10))
size="800x450"
engine="$build/bin/HalvornEngine"
bare="$build/bench/halvorn_bare_loop"
for program in "$engine" "$bare"; do
    [[ -x "$program" ]] || { echo "missing $program (build the project first)" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "missing /usr/bin/time (Debian package: time)" >&2; exit 1; }

if [[ -z "${DISPLAY:-}" && -z "${HALVORN_BENCH_IN_XVFB:-}" ]]; then
    export HALVORN_BENCH_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$0" "$@"
fi

export SDL_VIDEO_DRIVER=x11 SDL_RENDER_DRIVER=software SDL_AUDIO_DRIVER=dummy
work="$(mktemp -d /tmp/halvorn-bench-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# One timed run; prints "cpu_seconds max_rss_kib wall_seconds".
timed() {
    local dir="$1"
    shift
    (cd "$dir" && HOME="$dir/home" /usr/bin/time -f "%U %S %M %e" -o "$dir/time.txt" "$@" \
        >"$dir/output.txt" 2>&1) || { echo "run failed: $*" >&2; cat "$dir/output.txt" >&2; exit 1; }
    awk '{ printf "%.3f %d %.3f\n", $1 + $2, $3, $4 }' "$dir/time.txt"
}

# A working directory for the engine with its settings file.
engine_dir() {
    local dir="$work/$1" show="$2"
    mkdir -p "$dir/home" "$dir/config"
    ln -sfn "$build/bin/assets" "$dir/assets"
    cat >"$dir/config/halvorn-engine.ini" <<INI
[graphics]
show_fps = true
fps_limit = 0
show_frame_time_graph = $show
vsync_enable = false
ui_scale = 1
INI
    echo "$dir"
}

run_engine() {
    timed "$1" "$engine" --screen "$screen" --window-size "$size" --quit-at "$2" --no-config-save
}
run_bare() { timed "$1" "$bare" "$2" "$size"; }

# Measures one variant; prints "steady_ms total_ms max_rss_kib fps".
measure() {
    local runner="$1" dir="$2" long_cpu short_cpu rss wall rows=""
    for ((i = 0; i < repeats; i++)); do
        read -r long_cpu rss wall < <("$runner" "$dir" "$frames")
        read -r short_cpu _ _ < <("$runner" "$dir" "$short")
        rows+="$long_cpu $short_cpu $rss $wall"$'\n'
    done
    printf '%s' "$rows" | awk -v n="$frames" -v s="$short" '
        { steady[NR] = ($1 - $2) * 1000 / (n - s); total[NR] = $1 * 1000 / n;
          rss[NR] = $3; fps[NR] = $4 > 0 ? n / $4 : 0 }
        function median(a, k,   i, j, t) {
            for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
            return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
        }
        END { printf "%.4f %.4f %d %.0f\n", median(steady, NR), median(total, NR), median(rss, NR), median(fps, NR) }'
}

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
