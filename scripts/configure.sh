#!/usr/bin/env bash
# Configures a build folder with Ninja: scripts/configure.sh DIR [cmake options...]. A folder that
# is configured already is left as it is (the build itself configures again when a CMakeLists.txt
# changed), so a second build with nothing changed builds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"
shift
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" -G Ninja "$@"
fi
