#!/usr/bin/env bash
# The main job: installs what is needed, builds, and starts Ostrel on a file.
#   bash scripts/run.sh [FILE]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
mkdir -p "$here/build"
bash "$here/scripts/build.sh" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
file=${1:-$here/README.md}
exec "$here/build/bin/win" ostrel "$file"
