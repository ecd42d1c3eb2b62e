#!/usr/bin/env bash
# Runs one fuzz target.
#
#   run_target.sh replay <binary> <seed dir> <work dir>
#       every seed once; fails on a crash, leak, timeout or sanitizer report
#   run_target.sh fuzz <binary> <seed dir> <work dir> <seconds> [extra libFuzzer options]
#       fuzzes from the seeds for that long; new inputs go to <work dir>/corpus,
#       findings to <work dir>/findings; prints "executions <n> findings <n>"
set -Eeuo pipefail
mode="$1" binary="$2" seeds="$3" work="$4"
shift 4
mkdir -p "$work/corpus" "$work/findings"
# Absolute paths: a target may change its working folder when it starts.
binary="$(realpath "$binary")" seeds="$(realpath "$seeds")" work="$(realpath "$work")"
common=(-artifact_prefix="$work/findings/" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1
        -print_final_stats=1)
case "$mode" in
replay)
    exec "$binary" "${common[@]}" -runs=0 "$seeds"
    ;;
fuzz)
    seconds="$1"
    shift
    log="$work/fuzz.log"
    status=0
    "$binary" "${common[@]}" -max_total_time="$seconds" "$@" "$work/corpus" "$seeds" >"$log" 2>&1 || status=$?
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    findings="$(find "$work/findings" -type f | wc -l)"
    echo "$(basename "$binary"): executions ${runs:-0} findings $findings"
    if [[ "$status" -ne 0 || "$findings" -ne 0 ]]; then
        tail -n 60 "$log"
        exit 1
    fi
    ;;
*)
    echo "usage: run_target.sh replay|fuzz <binary> <seed dir> <work dir> [seconds]" >&2
    exit 2
    ;;
esac
