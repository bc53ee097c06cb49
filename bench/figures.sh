#!/usr/bin/env bash
# Measures the figures the README quotes, on this machine: bench/figures.sh
# - the time from start to the main window shown (offscreen) and its peak memory;
# - «Вычислить», the whole command, at 24, 100, 1 000, 10 000 and 100 000 rows:
#   the model's benchmark, the command-line report (time and peak memory) and
#   the window from the click to the repaint, then a scroll to the table's end;
# - «Открыть» and a typed count at 100 000 and 1 000 000 rows;
# - whole-table commands on a large table and the memory their undo steps keep.
# Builds in Release in build/bench (or $COBB_BENCH_BUILD).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/dependencies.sh
cobb_ensure_packages "${COBB_PACKAGES[@]}" "${COBB_TEST_PACKAGES[@]}" hyperfine time

build=${COBB_BENCH_BUILD:-build/bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCOBB_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target startup_probe compute_probe cobb-douglas-cli estimation_bench history_bench load_bench \
    -j"$(cobb_jobs)" >/dev/null

# Peak resident memory in MB over five runs of a command, the largest.
peak_mb() {
    local kb=0 run now report
    report=$(mktemp)
    for run in 1 2 3 4 5; do
        /usr/bin/time -f '%M' -o "$report" "$@" >/dev/null 2>&1
        now=$(tail -n 1 "$report")
        [ "$now" -gt "$kb" ] && kb=$now
    done
    rm -f "$report"
    awk -v kb="$kb" 'BEGIN { printf "%.1f MB\n", kb / 1024 }'
}

# An observation file of $1 index-like rows with two decimals, the same every time.
observations() {
    awk -v rows="$1" 'BEGIN {
        srand(12345)
        for (row = 1; row <= rows; row++)
            printf "%.2f:%.2f:%.2f\r\n", 100 + 150 * rand(), 100 + 300 * rand(), 100 + 100 * rand()
    }' | tr . ,
}

export QT_QPA_PLATFORM=offscreen
example=examples/cobb-douglas-1928.txt
probe=$build/bench/startup_probe
cli=$build/cli/cobb-douglas-cli
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

echo "== machine load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

echo "== start to main window shown (offscreen)"
hyperfine --warmup 3 --runs 30 --style basic "$probe"
echo "peak memory: $(peak_mb "$probe")"

echo "== cobb-douglas-cli on $example"
hyperfine --warmup 5 --runs 100 --shell=none --style basic "$cli --separator , $example"
echo "peak memory: $(peak_mb "$cli" --separator , "$example")"

echo "== «Вычислить», the whole command (model, CPU time)"
"$build/bench/estimation_bench" --benchmark_filter=WithStatistics --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true

echo "== «Вычислить» by rows: command-line report and window"
printf '%8s  %12s  %10s  %10s  %s\n' rows "cli time" "cli peak" "json peak" "window (compute, scroll)"
for rows in 24 100 1000 10000 100000; do
    file=$data/rows-$rows.txt
    observations "$rows" >"$file"
    /usr/bin/time -f '%e' -o "$data/time" "$cli" --separator , "$file" >/dev/null 2>&1
    seconds=$(tail -n 1 "$data/time")
    peak=$(peak_mb "$cli" --separator , "$file")
    json_peak=$(peak_mb "$cli" --json --separator , "$file")
    window=$("$build/bench/compute_probe" "$file" 2>/dev/null | tail -n 1)
    printf '%8s  %10s s  %10s  %10s  %s\n' "$rows" "$seconds" "$peak" "$json_peak" "$window"
done

echo "== «Открыть» on an observation file and a count typed (model)"
"$build/bench/load_bench"

echo "== whole-table commands and their undo steps"
"$build/bench/history_bench"
