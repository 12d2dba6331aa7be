#!/usr/bin/env bash
# The main job: installs what is needed, builds, and starts Ostrel on a file.
#   bash scripts/run.sh [FILE]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# Ostrel's windows need a desktop: say so before minutes of installing and building.
if [ -z "${WIN_DISPLAY:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "scripts/run.sh: no desktop to show Ostrel on (DISPLAY is not set)." >&2
  echo "Run it from a desktop session or with DISPLAY=:N naming an X server, or with" >&2
  echo "WIN_DISPLAY=headless to run Ostrel without windows (driven through WIN_AUTOMATION)." >&2
  exit 1
fi
bash "$here/scripts/install-deps.sh"
mkdir -p "$here/build"
bash "$here/scripts/build.sh" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
file=${1:-$here/README.md}
exec "$here/build/bin/win" ostrel "$file"
