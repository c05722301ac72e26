#!/bin/sh
# Times platewise-cli on the large lists (Release build): each command's wall time, CPU time and
# peak resident size from /usr/bin/time -v, the median of three runs. The bounds they are held to:
#   table of the 100,000-row list                  <= 100 MiB peak
#   analyse and export of the 1,000,000 x 3 list   <= 10 s and <= 1 GiB peak each
#   analyse of the list whose sheet inflates to about 900 MB  <= 1.3 x its table
#
# Usage: bench/large_lists.sh [BUILD_DIR] [LIST_DIR]
#   BUILD_DIR  a Release build (default build/release; `cmake --preset release` and
#              `cmake --build --preset release --target platewise-cli large_lists`)
#   LIST_DIR   where the lists are written, once (default: a folder under /tmp)
set -eu

build=${1:-build/release}
lists=${2:-${TMPDIR:-/tmp}/platewise-large-lists}
cli="$build/cli/platewise-cli"

if [ ! -f "$lists/wide_900mb.xlsx" ]; then
    "$build/bench/large_lists" "$lists"
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# run NAME COMMAND...: one line of figures for the command: the median wall and CPU time of
# three runs (a shared machine's noise moves single runs by a third) and the largest peak.
run() {
    name=$1
    shift
    : >"$out/runs"
    for _ in 1 2 3; do
        /usr/bin/time -v "$@" >/dev/null 2>"$out/time" || true
        wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$out/time" |
            awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; print s }')
        user=$(sed -n 's/.*User time (seconds): //p' "$out/time")
        sys=$(sed -n 's/.*System time (seconds): //p' "$out/time")
        peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$out/time")
        status=$(sed -n 's/.*Exit status: //p' "$out/time")
        echo "$wall $(echo "$user + $sys" | bc) $peak $status" >>"$out/runs"
    done
    wall=$(sort -n -k1,1 "$out/runs" | sed -n 2p | cut -d' ' -f1)
    cpu=$(sort -n -k2,2 "$out/runs" | sed -n 2p | cut -d' ' -f2)
    peak=$(sort -n -k3,3 "$out/runs" | tail -1 | cut -d' ' -f3)
    status=$(cut -d' ' -f4 "$out/runs" | sort -u | tr '\n' ' ')
    printf '%-30s wall %6.2f s  cpu %6.2f s  peak %7.1f MiB  exit %s\n' "$name" "$wall" "$cpu" \
        "$(echo "scale=1; $peak / 1024" | bc)" "$status"
}

run "table 100000x12" "$cli" table "$lists/list_100000.xlsx" --json
run "analyse 100000x12" "$cli" analyse "$lists/list_100000.xlsx" --json
run "table 1000000x3" "$cli" table "$lists/list_1000000x3.xlsx" --json
run "analyse 1000000x3" "$cli" analyse "$lists/list_1000000x3.xlsx" --json
mkdir "$out/export"
run "export 1000000x3" "$cli" export --tracking "$lists/list_1000000x3.xlsx" \
    --source "$lists/cut.edl" --out "$out/export" --markers Blue --log --force
run "table wide 900 MB" "$cli" table "$lists/wide_900mb.xlsx" --json
run "analyse wide 900 MB" "$cli" analyse "$lists/wide_900mb.xlsx" --json
