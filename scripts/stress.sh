#!/usr/bin/env bash
# Runs the multi-copy and crash suites N rounds (default 20) while the rest of the suite runs
# beside them as load; fails when any round fails. Usage: scripts/stress.sh [rounds]
#   DQ_BUILD_DIR   build folder (default build)
#   DQ_STRESS_JOBS parallel jobs of the load (default 4)
#   DQ_MONEY_DAY_SEEDS seeds of the money day run after the rounds (default 200)
#   DQ_MONEY_DAY_COPY_SEEDS seeds of the money day beside a second copy (default 20)
set -uo pipefail
cd "$(dirname "$0")/.."

rounds="${1:-20}"
build="${DQ_BUILD_DIR:-build}"
jobs="${DQ_STRESS_JOBS:-4}"
if ! [[ "$rounds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [rounds]" >&2
    exit 2
fi

# The tests that start several processes: running copies talking over loopback, copies killed
# in the middle of their work, and desks backing up one studio at once.
stressed='^((LanMultiCopyTest|RoadMultiCopyTest|LockOrderCopiesTest|SettingsCopiesTest|ClassDatesCopiesTest|MoneyGateCopiesTest|RecordDumpCopiesTest|Refills/[A-Za-z]+|Seeds/MoneyDayCopiesTest|UnlockAllCopiesTest|GridCopiesTest|DialogCopiesTest|SheetCopiesTest|TokenCopiesTest|SignInCopiesTest|SaleCopiesTest|SaveRoadCopiesTest|RefreshCopiesTest|ImportCopiesTest|Holders/RecordHoldersTest|Entries/ShownEntriesTest|Cells/CellMomentTest|Early/EarlyEntryTest|Entries/ScheduleHereTest|Items/TwinLessonsTest|PersonGoneTest|ChosenEntryTest|ScrolledHighlightCopiesTest|PrintDoorCopiesTest|DesksApartCopiesTest|LockWaitCopiesTest|ExportMomentTest|ComputerListCopiesTest|Grabbed/GridDragTest|LauncherRoadTest|DbSharedFileTest|FileLockTest|SingleInstance)\.|BackupTest\.TwoDesksBackingUpOneStudioAtOnce$)'

if [[ -f "$build/CMakeCache.txt" ]]; then
    cmake --build "$build" -j"$(nproc)" >/dev/null || { echo "build failed" >&2; exit 2; }
else
    bash scripts/build.sh || exit 2
fi

logs="$(mktemp -d /tmp/dq_stress_XXXXXX)"
echo "logs in $logs"

# The load: every other test, again and again, until the rounds are done.
stop="$logs/stop"
(
    n=0
    while [[ ! -e "$stop" ]]; do
        n=$((n + 1))
        if ! ctest --test-dir "$build" -E "$stressed" -j"$jobs" --timeout 600 >"$logs/load-$n.log" 2>&1; then
            echo "load run $n had failures (see $logs/load-$n.log)" >>"$logs/load-failures"
        fi
    done
) &
load=$!

failed=0
for ((i = 1; i <= rounds; i++)); do
    log="$logs/round-$i.log"
    if ctest --test-dir "$build" -R "$stressed" --output-on-failure --timeout 600 >"$log" 2>&1; then
        echo "round $i/$rounds passed"
        rm -f "$log"
    else
        failed=$((failed + 1))
        echo "round $i/$rounds FAILED:"
        grep -E '^\s+[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception|Not Run)' "$log" | sed 's/^/    /'
    fi
done

touch "$stop"
wait "$load"
if [[ -s "$logs/load-failures" ]]; then
    echo "note: the load itself failed (not counted as a round):"
    sed 's/^/    /' "$logs/load-failures"
fi
# The clerk's random day on the money, over many seeds (a failure names its seed and steps).
money_log="$logs/money-day.log"
if DQ_MONEY_DAY_SEEDS="${DQ_MONEY_DAY_SEEDS:-200}" "$build/tests/dialogs/test_money_day" \
        --gtest_filter='MoneyDayTest.*' >"$money_log" 2>&1; then
    echo "money day passed (${DQ_MONEY_DAY_SEEDS:-200} seeds)"
else
    failed=$((failed + 1))
    echo "money day FAILED (see $money_log)"
fi
# The same day beside a second running copy changing the payments, one seed a test.
money_copies_log="$logs/money-day-copies.log"
if DQ_MONEY_DAY_COPY_SEEDS="${DQ_MONEY_DAY_COPY_SEEDS:-20}" "$build/tests/dialogs/test_money_day_copies" \
        >"$money_copies_log" 2>&1; then
    echo "money day beside another desk passed (${DQ_MONEY_DAY_COPY_SEEDS:-20} seeds)"
else
    failed=$((failed + 1))
    echo "money day beside another desk FAILED (see $money_copies_log)"
fi
echo "$((rounds - failed)) of $rounds rounds passed"
[[ $failed -eq 0 ]]
