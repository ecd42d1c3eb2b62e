# Shared by run.sh and test.sh: set-up and the CMake build. Sourced, not run.

halvorn_log() { printf '[build] %s\n' "$*" >&2; }

# Installs the packages and dependencies; sets HALVORN_PREFIX_PATH.
halvorn_setup() {
    local setup_dir
    setup_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
    bash "$setup_dir/deps.sh" >/dev/null
    HALVORN_PREFIX_PATH="$(cat "${XDG_CACHE_HOME:-$HOME/.cache}/halvorn-engine/deps/prefix-path")"
}

# halvorn_build <build dir> [cmake options...]
halvorn_build() {
    local dir="$1"
    shift
    local source_dir
    source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    halvorn_log "configuring $dir"
    if ! cmake -S "$source_dir" -B "$dir" -G Ninja -Wno-dev \
        -DCMAKE_PREFIX_PATH="$HALVORN_PREFIX_PATH" -DHALVORN_WERROR=ON "$@" >"$dir.configure.log" 2>&1; then
        cat "$dir.configure.log" >&2
        halvorn_log "configuring failed; the output is above and in $dir.configure.log"
        return 1
    fi
    halvorn_log "building $dir"
    if ! cmake --build "$dir" -j "$(nproc)"; then
        halvorn_log "building $dir failed (see the compiler output above)"
        return 1
    fi
}
