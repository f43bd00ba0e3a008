#!/usr/bin/env bash
# Builds the program alone (not the tests or benchmarks), puts it into its own folder as the
# installer does (~/Dorvalquintex, or the folder DQ_PROGRAM_DIR names; never inside the build
# folder) and starts it there. The build folder is build/ unless DQ_BUILD_DIR names another; a
# second run with nothing changed builds and copies nothing and starts at once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir="${DQ_BUILD_DIR:-build}"
bash scripts/configure.sh "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$dir" --target Dorvalquintex -j"$(nproc)"
folder=$(bash scripts/install-program.sh "$dir")
exec "$folder/Dorvalquintex" "$@"
