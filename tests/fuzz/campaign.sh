#!/usr/bin/env bash
# The long fuzzing campaign: every target of a fuzz build, side by side, each
# until it has run its executions or its time is up; prints executions and
# findings per target. New inputs and findings are kept under
# <build>/fuzz/campaign/<target>/.
#
#   bash tests/fuzz/campaign.sh <fuzz build dir> [seconds per target] [parallel jobs] [executions]
#
# Defaults: 7200 s, one job per core, 10 million executions.
set -Eeuo pipefail
if [[ $# -lt 1 ]]; then
    echo "usage: bash tests/fuzz/campaign.sh <fuzz build dir> [seconds per target] [parallel jobs] [executions]" >&2
    exit 2
fi
build="$(cd "$1" && pwd)"
seconds="${2:-7200}"
jobs="${3:-$(nproc)}"
runs="${4:-10000000}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
targets=("$build"/fuzz/fuzz_*)
[[ -x "${targets[0]}" ]] || { echo "no fuzz targets in $build/fuzz (build with HALVORN_FUZZ=ON)" >&2; exit 1; }

run_one() {
    local binary="$1" name
    name="$(basename "$binary")"
    name="${name#fuzz_}"
    bash "$here/run_target.sh" fuzz "$binary" "$here/corpus/$name" "$build/fuzz/campaign/$name" "$seconds" \
        -runs="$runs" 2>&1 | head -n 1
}
export -f run_one
export here build seconds runs
echo "Fuzzing ${#targets[@]} targets for $runs executions or $seconds s each, $jobs at a time"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}
