#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench/ unless DQ_BENCH_DIR names another folder), runs
# every bench_* at its default sizes one after the other and prints one table of their figures:
# benchmark, figure, value at N, at 4N, goal, met or not. Exits 1 when a goal is missed or a
# benchmark fails, 2 when the machine is too loaded to report (a load average above its cores),
# checked before the runs and after them. Each benchmark's whole output is kept in the build
# folder's bench-logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

dir="${DQ_BENCH_DIR:-build-bench}"
cores="$(nproc)"
bash scripts/configure.sh "$dir" -DCMAKE_BUILD_TYPE=Release -DDQ_BUILD_BENCH=ON > /dev/null
cmake --build "$dir" --target dq_benchmarks -j"$cores"

# The one-minute load average, and whether it is above the core count.
load() { cut -d' ' -f1 /proc/loadavg; }
too_loaded() { awk -v l="$1" -v c="$cores" 'BEGIN { exit !(l > c) }'; }
refuse() {
  echo "load average $1 exceeds the $cores cores: the figures would be the other work's, not reported" >&2
  exit 2
}

before="$(load)"
echo "load average before: $before ($cores cores)"
if too_loaded "$before"; then refuse "$before"; fi

logs="$dir/bench-logs"
rm -rf "$logs"
mkdir -p "$logs"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
table="$logs/figures.tsv"
: > "$table"
failed=0
for program in "$dir"/bench/bench_*; do
  [ -x "$program" ] || continue
  name="$(basename "$program")"
  args=()
  # The archive benchmark compresses files given to it: the document templates (text) and its own
  # program (binary).
  if [ "$name" = bench_archive ]; then args=(app/templates/*.rtf "$program"); fi
  echo "running $name"
  if "$program" "${args[@]}" > "$logs/$name.log" 2>&1; then
    if ! grep -q '^FIGURE	' "$logs/$name.log"; then
      printf '%s\t(no figures)\t-\t-\t-\tfailed\n' "$name" >> "$table"
      failed=1
    fi
  else
    printf '%s\t(exit %s)\t-\t-\t-\tfailed\n' "$name" "$?" >> "$table"
    failed=1
  fi
  grep '^FIGURE	' "$logs/$name.log" | cut -f2- | sed "s/^/$name	/" >> "$table" || true
done

after="$(load)"
echo "load average after: $after ($cores cores)"
if too_loaded "$after"; then refuse "$after"; fi

echo
awk -F'\t' 'BEGIN { printf "%-20s %-14s %12s %10s  %-30s %s\n", "benchmark", "figure", "N", "4N", "goal", "result" }
  { printf "%-20s %-14s %12s %10s  %-30s %s\n", $1, $2, $3, $4, $5, $6 }' "$table"

missed="$(awk -F'\t' '$6 == "missed" || $6 == "failed"' "$table" | wc -l)"
if [ "$missed" -gt 0 ] || [ "$failed" -ne 0 ]; then
  echo
  echo "$missed figure(s) missed their goal or failed"
  exit 1
fi
echo
echo "every goal met"
