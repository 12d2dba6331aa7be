#!/usr/bin/env bash
# The main job: installs what is needed, builds, and starts Ostrel on a file.
#   bash scripts/run.sh [FILE]
# The set-up is done on any machine, a fresh one without a desktop too; only then does it say when
# there is no desktop to show Ostrel on.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
mkdir -p "$here/build"
bash "$here/scripts/build.sh" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ -z "${WIN_DISPLAY:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "scripts/run.sh: Ostrel is built in $here/build/bin, but there is no desktop to show it on" >&2
  echo "(DISPLAY is not set). Run this again from a desktop session or with DISPLAY=:N naming an X" >&2
  echo "server, or with WIN_DISPLAY=headless to run Ostrel without windows (driven through" >&2
  echo "WIN_AUTOMATION, see platform/user/AUTOMATION.md)." >&2
  exit 1
fi
file=${1:-$here/README.md}
exec "$here/build/bin/win" ostrel "$file"
