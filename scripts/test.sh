#!/usr/bin/env bash
# Builds everything and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The suites where desks change records under open windows, again under AddressSanitizer (a tree
# of its own, with its own running copies).
asan_suites=(
  test_record_holders
  test_desks_apart_copies
  test_sheet_stores
  test_refresh_copies
  test_signin_copies
  test_dialog_copies
  test_sheet_copies
  test_sale_copies
  test_save_road_copies
  test_lock_order_copies
  test_settings_copies
  test_shown_entries
  test_money_gate_copies
  test_money_day_copies
  test_list_highlight_copies
  test_class_dates_copies
  test_export_copies
  test_tables
  test_tokens
  test_exit_signal
  test_records_asan
)
bash scripts/configure.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDQ_SANITIZE=ON -DDQ_BUILD_BENCH=OFF
bash scripts/configure.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDQ_BUILD_BENCH=OFF
# The sanitizer tree first: its tests mostly wait for their running copies, and build/ (what
# scripts/build.sh builds) compiles meanwhile, at a lower priority than they; its log is shown
# when it fails.
cmake --build build-asan --target dq_driver "${asan_suites[@]}" -j"$(nproc)"
build_log="$(mktemp /tmp/dq_build_XXXXXX)"
nice -n 10 cmake --build build -j"$(nproc)" >"$build_log" 2>&1 &
build=$!
tests_failed=0
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" --timeout 600 -L "^($(IFS="|"; echo "${asan_suites[*]}"))$" || tests_failed=1
if ! wait "$build"; then
  cat "$build_log"
  echo "build/ did not build" >&2
  exit 1
fi
rm -f "$build_log"
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600 || tests_failed=1
[[ $tests_failed -eq 0 ]]
