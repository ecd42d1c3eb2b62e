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

# The median of the numbers on the lines of standard input; the benchmark
# scripts take every median here.
median() {
    sort -g | awk 'NF { v[++k] = $1 } END { printf "%.10g\n", k % 2 ? v[(k + 1) / 2] : (v[k / 2] + v[k / 2 + 1]) / 2 }'
}

# The median of an awk expression over the lines of standard input, with n
# the frames of a long run and s those of a short one.
median_of() { awk -v n="$frames" -v s="$short" -v OFMT=%.10g "NF { print ($1) }" | median; }

# Measures one variant; prints "steady_ms total_ms max_rss_kib fps".
measure() {
    local runner="$1" dir="$2" long_cpu short_cpu rss wall rows=""
    for ((i = 0; i < repeats; i++)); do
        read -r long_cpu rss wall < <("$runner" "$dir" "$frames")
        read -r short_cpu _ _ < <("$runner" "$dir" "$short")
        rows+="$long_cpu $short_cpu $rss $wall"$'\n'
    done
    echo "$(median_of '($1 - $2) * 1000 / (n - s)' <<<"$rows")" "$(median_of '$1 * 1000 / n' <<<"$rows")" \
        "$(median_of '$3' <<<"$rows")" "$(median_of '$4 > 0 ? n / $4 : 0' <<<"$rows")" |
        awk '{ printf "%.4f %.4f %d %.0f\n", $1, $2, $3, $4 }'
}

