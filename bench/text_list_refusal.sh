#!/bin/sh
# Times how long platewise-cli takes to refuse a 300 MB text list that is no list: one file of NUL
# bytes and one of letters without a line end. Both must be refused well under a second: the
# bounds are checked while the file is read, before the whole of it is decoded. The figures are
# the median wall and CPU time of three runs of `table` (a shared machine's noise moves single
# runs by a third) and the message.
#
# Usage: bench/text_list_refusal.sh [CLI] [DIR]
#   CLI  the platewise-cli to time (default build/release/cli/platewise-cli)
#   DIR  where the files are written, once (default: a folder under /tmp); never in the tree
set -eu

cli=${1:-build/release/cli/platewise-cli}
dir=${2:-${TMPDIR:-/tmp}/platewise-text-lists}
mkdir -p "$dir"
if [ ! -f "$dir/nul_300mb.csv" ]; then
    head -c 300000000 /dev/zero >"$dir/nul_300mb.csv"
fi
if [ ! -f "$dir/no_line_end_300mb.csv" ]; then
    head -c 300000000 /dev/zero | tr '\0' 'x' >"$dir/no_line_end_300mb.csv"
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run() {
    file=$1
    : >"$out/runs"
    for _ in 1 2 3; do
        /usr/bin/time -v "$cli" table "$file" >/dev/null 2>"$out/time" || true
        wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$out/time" |
            awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; print s }')
        user=$(sed -n 's/.*User time (seconds): //p' "$out/time")
        sys=$(sed -n 's/.*System time (seconds): //p' "$out/time")
        echo "$wall $(echo "$user + $sys" | bc)" >>"$out/runs"
    done
    wall=$(sort -n -k1,1 "$out/runs" | sed -n 2p | cut -d' ' -f1)
    cpu=$(sort -n -k2,2 "$out/runs" | sed -n 2p | cut -d' ' -f2)
    message=$("$cli" table "$file" 2>&1 >/dev/null | head -n 1 || true)
    printf '%-24s wall %6ss  cpu %6ss  %s\n' "$(basename "$file")" "$wall" "$cpu" "$message"
}

run "$dir/nul_300mb.csv"
run "$dir/no_line_end_300mb.csv"
