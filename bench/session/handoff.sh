#!/usr/bin/env bash
# Measures the hand-off between two processes of the layer: bash bench/session/handoff.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
cmake --build "$build" --target handoffbench ost_test_tree > /dev/null
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
mkdir -p "$runtime/windows"
XDG_RUNTIME_DIR=$runtime WINDIR=$runtime/windows WIN_DISPLAY=headless "$build/testbin/win" handoffbench
