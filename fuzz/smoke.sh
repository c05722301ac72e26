#!/usr/bin/env bash
# Runs every fuzz target over its seeds, then for SECONDS (default 60) on new inputs, two
# targets at a time, and prints per target the executions, coverage and findings.
# Usage: fuzz/smoke.sh BUILD_DIR [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
seconds=${2:-60}
corpus="$build/fuzz-corpus"
seeds="$build/fuzz-seeds"
logs="$build/fuzz-logs"
artifacts="$build/fuzz-artifacts"
rm -rf "$seeds" "$logs"
mkdir -p "$corpus" "$logs" "$artifacts"
python3 fuzz/make_seeds.py "$seeds" ../shared/testdata
mapfile -t targets < <(find "$build/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x \
                       -printf '%f\n' | sort)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build/fuzz"; exit 1; }

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# What CI needs to rebuild a finding from its log alone: the input as base64 (up to 64 KiB)
# and the head of the report.
show_finding() {
    local t=$1 log=$2 input
    input=$(ls -t "$artifacts/$t-"* 2>/dev/null | head -n 1 || true)
    echo "---- $t: report (head of $log) ----"
    local at
    at=$(grep -m 1 -n -E '==[0-9]+==ERROR|ERROR: libFuzzer|runtime error:' "$log" |
         cut -d: -f1 || true)
    tail -n "+${at:-1}" "$log" | head -n 40
    if [ -n "$input" ]; then
        local size
        size=$(stat -c %s "$input")
        if [ "$size" -le 65536 ]; then
            echo "---- $t: input $(basename "$input"), $size bytes, base64 ----"
            base64 -w 76 "$input"
            echo "---- end of input ----"
        else
            echo "---- $t: input $(basename "$input"), $size bytes (over 64 KiB, not printed) ----"
        fi
    fi
}

run_one() {
    local t=$1 bin="$build/fuzz/$1"
    mkdir -p "$corpus/$t" "$seeds/$t"
    local inputs=("$seeds/$t")
    [ -d "fuzz/regressions/$t" ] && inputs+=("fuzz/regressions/$t")
    # The seeds and the saved crash reproducers first: each must run clean.
    if ! "$bin" -runs=0 -timeout=20 -rss_limit_mb=2048 "${inputs[@]}" \
            > "$logs/$t.seeds.log" 2>&1; then
        echo "$t: FAILED on a seed (see $logs/$t.seeds.log)"
        show_finding "$t" "$logs/$t.seeds.log"
        return 1
    fi
    if ! "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
            -artifact_prefix="$artifacts/$t-" -print_final_stats=1 \
            "$corpus/$t" "$seeds/$t" > "$logs/$t.log" 2>&1; then
        echo "$t: FINDING (see $logs/$t.log and $artifacts/)"
        show_finding "$t" "$logs/$t.log"
        return 1
    fi
    local runs cov ft
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$t.log" | grep -o '[0-9]*$')
    cov=$(grep -o 'cov: [0-9]*' "$logs/$t.log" | tail -1 | grep -o '[0-9]*')
    ft=$(grep -o 'ft: [0-9]*' "$logs/$t.log" | tail -1 | grep -o '[0-9]*')
    echo "$t: ${runs:-?} executions, cov ${cov:-?}, ft ${ft:-?}, no findings"
}
export -f run_one show_finding
export build corpus seeds logs artifacts seconds
printf '%s\n' "${targets[@]}" | xargs -P 2 -I{} bash -c 'run_one {}'
