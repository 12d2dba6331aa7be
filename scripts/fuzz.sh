#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (address and undefined-behaviour sanitizers) into
# build-fuzz/ and runs each for SECONDS (60 by default): bash scripts/fuzz.sh [SECONDS] [TARGET...]
# (FUZZ_SEED=N FUZZ_RUNS=M: a repeatable run of at most M inputs from seed N)
# An input that fails is kept under tests/data/fuzz/<target>/, which every test run replays.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(profile resource automation program pagewriter pageheaders)

if ! command -v clang++ > /dev/null || ! command -v clang > /dev/null; then
  echo "fuzz: clang is not installed, fuzzing skipped"
  exit 0
fi

build=$here/build-fuzz
mkdir -p "$build"
log=$build/build.log
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DOSTREL_SANITIZE=ON -DOSTREL_FUZZ=ON > "$log" 2>&1 || { cat "$log"; exit 1; }
cmake --build "$build" -j${FUZZ_JOBS:-8} --target "${targets[@]/#/fuzz_}" >> "$log" 2>&1 || { tail -40 "$log"; exit 1; }

# FUZZ_SEED and FUZZ_RUNS make a run repeatable (the test command uses them): the same inputs are
# tried on every machine, so a run fails only for a fault that every run would find.
repeat=()
if [ -n "${FUZZ_SEED:-}" ]; then repeat+=(-seed="$FUZZ_SEED"); fi
if [ -n "${FUZZ_RUNS:-}" ]; then repeat+=(-runs="$FUZZ_RUNS"); fi

failed=0
for t in "${targets[@]}"; do
  kept=$here/tests/data/fuzz/$t
  corpus=$build/corpus/$t
  mkdir -p "$kept" "$corpus"
  echo "fuzz: $t for ${seconds}s"
  if ! (cd "$build" && ASAN_OPTIONS=detect_leaks=0 WIN_DISPLAY=headless "$build/tests/fuzz_$t" -max_total_time="$seconds" ${repeat[@]+"${repeat[@]}"} \
        -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$kept/" -print_final_stats=0 "$corpus" "$kept" \
        > "$build/fuzz_$t.log" 2>&1); then
    tail -30 "$build/fuzz_$t.log"
    echo "fuzz: $t found a failing input; it is kept in tests/data/fuzz/$t/"
    failed=1
  fi
done
exit $failed
