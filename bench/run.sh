#!/usr/bin/env bash
# Builds preset `bench` and prints the benchmark figures as Markdown tables:
# the time of each case on this machine, natively and for the Windows DLL
# under Wine, and the figures that do not depend on it (calls made against
# calls required, the module's own heap allocations, instructions under
# callgrind, split by whose work they are). Everything it collected stays in
# build/bench/results, the figures of every case also as summary.json.
#
# Runs of the script may overlap: each collects in a directory of its own,
# every benchmark process puts the simulated driver in a prefix of its own,
# the builds take turns, and build/bench/results is switched to a run's
# directory only when that run is complete.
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
mkdir -p build
# One build at a time in a build tree.
built() { flock build/.bench-build.lock "$@" >/dev/null; }
built cmake --preset bench
built cmake --build --preset bench

bench=build/bench/bin/serialkiv-bench
results=$(mktemp -d build/bench/results.XXXXXX)
prefixes=$results/prefixes

"$bench" --check-probe

echo "timing (two or three minutes) ..." >&2
"$bench" --driver-prefix="$prefixes/timing" --benchmark_repetitions="$repetitions" --benchmark_min_time="$min_time" \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$results/times.json" --benchmark_out_format=json >"$results/times.txt" 2>&1 ||
  echo "some cases could not be timed (see $results/times.txt)" >&2

"$bench" --driver-prefix="$prefixes/facts" --facts >"$results/facts.json"

echo "counting instructions under callgrind ..." >&2
collect() {
  local id=$1 results=$2 bench=$3
  if LD_BIND_NOW=1 valgrind --tool=callgrind --collect-atstart=no --compress-strings=no --compress-pos=no \
       --callgrind-out-file="$results/callgrind.$id.out" "$bench" --instructions="$id" \
       --driver-prefix="$results/prefixes/$id" \
       >"$results/callgrind.$id.log" 2>&1; then
    python3 bench/instruction_split.py "$results/callgrind.$id.out" >"$results/instructions.$id.json"
  fi
}
export -f collect
"$bench" --driver-prefix="$prefixes/list" --list | xargs -P "$(nproc)" -I{} bash -c 'collect "$@"' _ {} "$results" "$bench"

# The product itself: the shipped DLL of preset release, timed by the
# timing program of preset release-tests (which places that DLL beside its
# programs) under Wine.
if command -v wine >/dev/null; then
  echo "timing the shipped Windows DLL under Wine ..." >&2
  built cmake --preset release
  built cmake --build --preset release --target serialkiv
  built cmake --preset release-tests
  built cmake --build --preset release-tests --target serialkiv-timing
  # The Windows timing puts the simulated driver at its fixed path in the
  # build's one Wine prefix: runs take turns there too.
  flock build/.bench-wine.lock build/release-tests/wine-run.sh build/release-tests/bin/serialkiv-timing.exe \
    --runs="$windows_runs" --json="$results/windows-times.json" >"$results/windows-times.txt" 2>&1 ||
    echo "the Windows DLL could not be timed in every case (see $results/windows-times.txt)" >&2
fi

rm -rf "$prefixes"
status=0
python3 bench/make_table.py "$results" || status=$?
# The finished run becomes build/bench/results (a link to its directory)
# in one step; the run it replaces is removed.
previous=$(readlink build/bench/results 2>/dev/null || true)
[ -L build/bench/results ] || rm -rf build/bench/results
ln -sfn "$(basename "$results")" "build/bench/results.link.$$"
mv -T "build/bench/results.link.$$" build/bench/results
if [ -n "$previous" ] && [ "$previous" != "$(basename "$results")" ]; then rm -rf "build/bench/$previous"; fi
exit "$status"
