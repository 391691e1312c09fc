#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under ASan and UBSan and runs them
# all at once, each for a bounded time, as many at a time as there are cores:
#   scripts/fuzz.sh [SECONDS per target, default 60]
# With fewer cores than targets each gets its share of the time, so that the
# whole run takes about SECONDS however many cores there are (10 s at least).
# Each target's last lines are shown once all have ended; the status is 1 if
# any target found a fault (its input is kept in build-fuzz/findings/).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build="$PWD/build-fuzz"  # absolute: a target may change its folder
CXX=clang++ cmake -S . -B "$build" -DZELK_FUZZ=ON -DZELK_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzzers
shopt -s nullglob
targets=()
for t in "$build"/fuzz/fuzz_*; do [ -x "$t" ] && targets+=("$t"); done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets"
  exit 0
fi
mkdir -p "$build/logs" "$build/findings"
cores=$(nproc)
if [ "${#targets[@]}" -gt "$cores" ]; then
  seconds=$(( seconds * cores / ${#targets[@]} ))
  [ "$seconds" -ge 10 ] || seconds=10
fi
running=0
pids=()
names=()
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds="$PWD/fuzz/seeds/${name#fuzz_}"
  if [ "$running" -ge "$cores" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "== $name for ${seconds}s"
  "$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name-" "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) \
    >"$build/logs/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
  running=$((running + 1))
done
failed=0
for i in "${!pids[@]}"; do
  status=0
  wait "${pids[$i]}" || status=$?
  echo "== ${names[$i]}: $( [ "$status" -eq 0 ] && echo ok || echo "FAILED (status $status)" )"
  tail -n 12 "$build/logs/${names[$i]}.log"
  [ "$status" -eq 0 ] || failed=1
done
exit "$failed"
