#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (address and undefined-behaviour sanitizers) into
# build-fuzz/ and runs each for SECONDS (60 by default): bash scripts/fuzz.sh [SECONDS] [TARGET...]
# An input that fails is kept under tests/data/fuzz/<target>/, which every test run replays.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(profile resource automation program)

if ! command -v clang++ > /dev/null || ! command -v clang > /dev/null; then
  echo "fuzz: clang is not installed, fuzzing skipped"
  exit 0
fi

build=$here/build-fuzz
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DOSTREL_SANITIZE=ON -DOSTREL_FUZZ=ON > "$build.log" 2>&1 || { cat "$build.log"; exit 1; }
cmake --build "$build" -j${FUZZ_JOBS:-8} --target "${targets[@]/#/fuzz_}" >> "$build.log" 2>&1 || { tail -40 "$build.log"; exit 1; }

failed=0
for t in "${targets[@]}"; do
  kept=$here/tests/data/fuzz/$t
  corpus=$build/corpus/$t
  mkdir -p "$kept" "$corpus"
  echo "fuzz: $t for ${seconds}s"
  if ! (cd "$build" && ASAN_OPTIONS=detect_leaks=0 WIN_DISPLAY=headless "$build/tests/fuzz_$t" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$kept/" -print_final_stats=0 "$corpus" "$kept" \
        > "$build/fuzz_$t.log" 2>&1); then
    tail -30 "$build/fuzz_$t.log"
    echo "fuzz: $t found a failing input; it is kept in tests/data/fuzz/$t/"
    failed=1
  fi
done
exit $failed
