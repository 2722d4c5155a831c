#!/usr/bin/env bash
# Builds preset `bench` and prints the benchmark figures as Markdown tables:
# the time of each case on this machine, natively and for the Windows DLL
# under Wine, and the figures that do not depend on it (calls made against
# calls required, the module's own heap allocations, instructions under
# callgrind, split by whose work they are). Everything it collected stays in
# build/bench/results, the figures of every case also as summary.json.
#
#   bash bench/run.sh            all cases
#   bash bench/run.sh --quick    shorter timing (one repetition)
set -euo pipefail
cd "$(dirname "$0")/.."

repetitions=3
min_time=0.5
windows_runs=31
if [ "${1:-}" = "--quick" ]; then
  repetitions=1
  min_time=0.1
  windows_runs=5
fi

bash tools/setup.sh
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null

bench=build/bench/bin/serialkiv-bench
results=build/bench/results
rm -rf "$results"
mkdir -p "$results"

"$bench" --check-probe

echo "timing (two or three minutes) ..." >&2
"$bench" --benchmark_repetitions="$repetitions" --benchmark_min_time="$min_time" \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$results/times.json" --benchmark_out_format=json >"$results/times.txt" 2>&1 ||
  echo "some cases could not be timed (see $results/times.txt)" >&2

"$bench" --facts >"$results/facts.json"

echo "counting instructions under callgrind ..." >&2
collect() {
  local id=$1 results=$2 bench=$3
  if LD_BIND_NOW=1 valgrind --tool=callgrind --collect-atstart=no --compress-strings=no --compress-pos=no \
       --callgrind-out-file="$results/callgrind.$id.out" "$bench" --instructions="$id" \
       >"$results/callgrind.$id.log" 2>&1; then
    python3 bench/instruction_split.py "$results/callgrind.$id.out" >"$results/instructions.$id.json"
  fi
}
export -f collect
"$bench" --list | xargs -P "$(nproc)" -I{} bash -c 'collect "$@"' _ {} "$results" "$bench"

# The product itself: the shipped DLL of preset release, timed by the
# timing program of preset release-tests (which places that DLL beside its
# programs) under Wine.
if command -v wine >/dev/null; then
  echo "timing the shipped Windows DLL under Wine ..." >&2
  cmake --preset release >/dev/null
  cmake --build --preset release --target serialkiv >/dev/null
  cmake --preset release-tests >/dev/null
  cmake --build --preset release-tests --target serialkiv-timing >/dev/null
  build/release-tests/wine-run.sh build/release-tests/bin/serialkiv-timing.exe --runs="$windows_runs" \
    --json="$results/windows-times.json" >"$results/windows-times.txt" 2>&1 ||
    echo "the Windows DLL could not be timed in every case (see $results/windows-times.txt)" >&2
fi

python3 bench/make_table.py "$results"
