# Shared by the benchmark scripts; sourced, not run. The sourcing script sets
# build, frames, repeats, size and screen first (short defaults to a tenth of
# frames) and has a display by then (it re-runs itself under Xvfb if not).
engine="$build/bin/HalvornEngine"
bare="$build/bench/halvorn_bare_loop"
short="${short:-$((frames / 10))}"
for program in "$engine" "$bare"; do
    [[ -x "$program" ]] || { echo "missing $program (build the project first)" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "missing /usr/bin/time (Debian package: time)" >&2; exit 1; }

export SDL_VIDEO_DRIVER=x11 SDL_RENDER_DRIVER="${SDL_RENDER_DRIVER:-software}" SDL_AUDIO_DRIVER=dummy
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

