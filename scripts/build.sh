#!/usr/bin/env bash
# Configures and builds the program, the test suites and the driver into build/ (dependencies
# installed first); the benchmarks are built by scripts/bench.sh in a Release tree of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/configure.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDQ_BUILD_BENCH=OFF
cmake --build build -j"$(nproc)"
