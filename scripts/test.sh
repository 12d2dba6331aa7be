#!/usr/bin/env bash
# Every test: installs what is needed, builds the normal and the sanitizer tree, and runs all tests
# (unit, layer and end-to-end) in both. Starts and stops its own Xvfb; tests that need a CUPS
# daemon start and stop their own.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"

xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

# A private X server for the few tests of the desktop driver; loopback only (no TCP at all).
if command -v Xvfb >/dev/null; then
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 8 -screen 0 1024x768x24 -nolisten tcp -noreset 8>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 10 dispnum < "$fifo" || true
  rm -f "$fifo"
  if [ -n "${dispnum:-}" ]; then export OST_TEST_X_DISPLAY=":$dispnum"; fi
fi

jobs=$(nproc 2>/dev/null || echo 2)
export SDL_AUDIODRIVER=dummy
status=0

mkdir -p "$here/build" "$here/build-asan"
bash "$here/scripts/build.sh" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
(cd "$here/build" && ctest --output-on-failure -j "$jobs") || status=1

bash "$here/scripts/build.sh" "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DOSTREL_SANITIZE=ON
(cd "$here/build-asan" && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs") || status=1

# Each fuzz target briefly and repeatably (needs clang; without it this says so and passes).
FUZZ_SEED=1 FUZZ_RUNS=30000 bash "$here/scripts/fuzz.sh" 30 || status=1

exit $status
