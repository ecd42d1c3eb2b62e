#!/usr/bin/env bash
# The long fuzzing campaign: every target of a fuzz build, one after another
# or side by side, for a time per target; prints executions and findings per
# target. Findings are kept under <build>/fuzz/campaign/<target>/findings.
#
#   bash tests/fuzz/campaign.sh <fuzz build dir> [seconds per target] [parallel jobs]
set -Eeuo pipefail
if [[ $# -lt 1 ]]; then
    echo "usage: bash tests/fuzz/campaign.sh <fuzz build dir> [seconds per target] [parallel jobs]" >&2
    exit 2
fi
build="$(cd "$1" && pwd)"
seconds="${2:-600}"
jobs="${3:-$(nproc)}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
targets=("$build"/fuzz/fuzz_*)
[[ -x "${targets[0]}" ]] || { echo "no fuzz targets in $build/fuzz (build with HALVORN_FUZZ=ON)" >&2; exit 1; }

run_one() {
    local binary="$1" name
    name="$(basename "$binary")"
    name="${name#fuzz_}"
    bash "$here/run_target.sh" fuzz "$binary" "$here/corpus/$name" "$build/fuzz/campaign/$name" "$seconds" \
        2>&1 | head -n 1
}
export -f run_one
export here build seconds
echo "Fuzzing ${#targets[@]} targets for $seconds s each, $jobs at a time"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}
