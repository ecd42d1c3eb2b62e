#!/usr/bin/env bash
# Installs everything the engine needs to build, test and run, on Linux and
# cross-built for Windows.
#
#   bash setup/deps.sh && PREFIX=$(cat ~/.cache/halvorn-engine/deps/prefix-path)
#
# - Debian packages come from the machine's own apt archive.
# - Linux (setup/linux.sh): SDL3, SDL3_image and SDL3_ttf from the system
#   archive when it has them, else built from Debian source packages into a
#   per-user cache, ${XDG_CACHE_HOME:-$HOME/.cache}/halvorn-engine/deps. The
#   ';'-separated CMAKE_PREFIX_PATH of those installs is written to
#     .../deps/prefix-path            (empty when the system packages are used)
# - Windows (setup/windows.sh): the MinGW-w64 cross compilers and Wine, and
#   every Windows library cross-built from Debian source packages into one
#   prefix in the same cache, written to
#     .../deps/windows-prefix-path
#
# Idempotent: a second run only checks. Progress goes to stderr; stdout gets a
# single final line.
set -Eeuo pipefail
setup_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=setup/common.sh
source "$setup_dir/common.sh"
# shellcheck source=setup/linux.sh
source "$setup_dir/linux.sh"
# shellcheck source=setup/windows.sh
source "$setup_dir/windows.sh"

readonly PREFIX_FILE="$DEPS_DIR/prefix-path"
readonly WINDOWS_PREFIX_FILE="$DEPS_DIR/windows-prefix-path"

mkdir -p "$DEPS_DIR/logs"
exec 9>"$DEPS_DIR/.lock"
step "waiting for other runs of this script to finish" "remove $DEPS_DIR/.lock if no other run is active"
flock 9

linux_setup
step "writing $PREFIX_FILE"
printf '%s\n' "$LINUX_PREFIX_PATH" >"$PREFIX_FILE.tmp"
mv -f "$PREFIX_FILE.tmp" "$PREFIX_FILE"

windows_setup
step "writing $WINDOWS_PREFIX_FILE"
printf '%s\n' "$WINDOWS_PREFIX_PATH" >"$WINDOWS_PREFIX_FILE.tmp"
mv -f "$WINDOWS_PREFIX_FILE.tmp" "$WINDOWS_PREFIX_FILE"

STEP="done"
printf '[setup] done; CMAKE_PREFIX_PATH=%s; Windows prefix %s\n' \
    "${LINUX_PREFIX_PATH:-(system packages)}" "$WINDOWS_PREFIX_PATH"
