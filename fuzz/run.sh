#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, starting from its seed corpus.
#
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
#
# New inputs the fuzzer finds go to BUILD_DIR/corpus/TARGET (the seeds in
# fuzz/corpus stay as they are); a crash leaves its input in
# BUILD_DIR/artifacts/ and fails the run. Prints, per target, the runs made
# and their rate. Exit status: 0 no crash, 1 a target crashed or did not run.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 2 ]; then
  echo "usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]" >&2
  exit 1
fi
build=$1 seconds=$2
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for d in "$here"/corpus/*/; do targets+=("$(basename "$d")"); done
fi

mkdir -p "$build/artifacts"
# One target: its line for the summary in $build/$t.result, exit status 1
# when it crashed or did not run.
run_target() {
  local t=$1 exe="$build/bin/$1" result="$build/$1.result"
  if [ ! -x "$exe" ]; then
    echo "fuzz: $t is not built" > "$result"
    return 1
  fi
  local work="$build/corpus/$t" log="$build/$t.log"
  mkdir -p "$work"
  # One process, no forks: -max_total_time bounds it; -timeout catches hangs.
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$work" "$here/corpus/$t" > "$log" 2>&1
  local status=$?
  local runs rate cov
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  if [ $status -ne 0 ]; then
    {
      echo "fuzz: $t FAILED (status $status); its log: $log"
      grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -5
      ls "$build/artifacts/$t-"* 2>/dev/null | head -3
    } > "$result"
    return 1
  fi
  printf 'fuzz: %-26s %9s runs in %ss (%s/s), %s, no crash\n' "$t" "${runs:-?}" "$seconds" "${rate:-?}" "${cov:-cov: ?}" \
    > "$result"
  echo "${runs:-0}" > "$build/$t.runs"
}

# Each target is one process on one core: as many run at once as there are
# cores (FUZZ_JOBS), each still for its own SECONDS.
jobs_max=${FUZZ_JOBS:-$(nproc)}
pids=()
for t in "${targets[@]}"; do
  rm -f "$build/$t.result" "$build/$t.runs"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n; done
  run_target "$t" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
total=0
for t in "${targets[@]}"; do
  cat "$build/$t.result" 2>/dev/null || { echo "fuzz: $t did not run"; failed=1; }
  [ -f "$build/$t.runs" ] && total=$((total + $(cat "$build/$t.runs")))
done
echo "fuzz: $total runs in all"
exit $failed
