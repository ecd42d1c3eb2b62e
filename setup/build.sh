# Shared by run.sh and test.sh: set-up and the CMake builds. Sourced, not run.

halvorn_log() { printf '[build] %s\n' "$*" >&2; }

# Installs the packages and dependencies; sets HALVORN_PREFIX_PATH (Linux)
# and HALVORN_WINDOWS_PREFIX (the cross-built Windows libraries).
halvorn_setup() {
    local setup_dir deps
    setup_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
    deps="${XDG_CACHE_HOME:-$HOME/.cache}/halvorn-engine/deps"
    bash "$setup_dir/deps.sh" >/dev/null
    HALVORN_PREFIX_PATH="$(cat "$deps/prefix-path")"
    HALVORN_WINDOWS_PREFIX="$(cat "$deps/windows-prefix-path")"
}

# halvorn_build <build dir> [cmake options...]
halvorn_build() {
    local dir="$1"
    shift
    local source_dir
    source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    # Found libraries stay in the cache: when set-up has moved them, the
    # build is configured afresh.
    if [[ -f "$dir/CMakeCache.txt" ]] \
            && ! grep -qxF "CMAKE_PREFIX_PATH:UNINITIALIZED=$HALVORN_PREFIX_PATH" "$dir/CMakeCache.txt"; then
        halvorn_log "the dependencies moved since $dir was configured: configuring it afresh"
        rm -f "$dir/CMakeCache.txt"
    fi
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

# halvorn_build_windows <build dir> <native build dir> [cmake options...]
# Cross-builds for 64-bit Windows; the program's folder, <build dir>/bin,
# gets the assets the native build made.
halvorn_build_windows() {
    local dir="$1" native="$2"
    shift 2
    local source_dir
    source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    HALVORN_PREFIX_PATH="$HALVORN_WINDOWS_PREFIX" halvorn_build "$dir" \
        -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" \
        -DHALVORN_WINDOWS_PREFIX="$HALVORN_WINDOWS_PREFIX" \
        -DHALVORN_HOST_ASSETS_DIR="$native/bin/assets" "$@"
}
