#!/usr/bin/env bash
# Builds the program alone (not the tests or benchmarks) and starts it. The build folder is
# build/ unless DQ_BUILD_DIR names another; a second run with nothing changed builds nothing and
# starts at once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir="${DQ_BUILD_DIR:-build}"
bash scripts/configure.sh "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$dir" --target Dorvalquintex -j"$(nproc)"
exec "$dir/app/Dorvalquintex" "$@"
