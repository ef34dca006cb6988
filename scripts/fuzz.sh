#!/bin/bash
# Builds the libFuzzer targets (tests/fuzz/*_fuzz.cc) with clang-14 in
# build-fuzz and runs each one: first every kept crash of
# tests/fuzz/regressions/NAME/ once, then fuzzing from the seeds of
# tests/fuzz/corpus/NAME/. The targets run side by side.
#
#   scripts/fuzz.sh                 60 s of fuzzing per target
#   scripts/fuzz.sh --ci            5 s per target (what scripts/test.sh runs)
#   scripts/fuzz.sh --time 600 log_open backup_restore
#   scripts/fuzz.sh --time 600 adi_import adx_import ja_csv_import   (zaro /i's readers)
#
# What a run adds to the corpus goes to a temporary directory, never into the
# repository. A crash fails the run; outside --ci the crashing input is also
# copied to tests/fuzz/regressions/NAME/, to be kept with the fix.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=60
ci=0
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    --ci) ci=1; seconds=5 ;;
    --time) seconds="$2"; shift ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) names+=("$1") ;;
  esac
  shift
done
if [ ${#names[@]} -eq 0 ]; then
  for f in tests/fuzz/*_fuzz.cc; do
    n=$(basename "$f" .cc)
    names+=("${n%_fuzz}")
  done
fi

for tool in clang++-14 cmake; do
  if ! command -v "$tool" >/dev/null; then
    echo "fuzz.sh: $tool is missing (apt-get install clang-14 libclang-rt-14-dev cmake)" >&2
    exit 1
  fi
done
targets=()
for n in "${names[@]}"; do targets+=("${n}_fuzz"); done
CXX=clang++-14 cmake -S . -B build-fuzz -DZARO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}" >/dev/null

# The targets write their files in directories of their own under TMPDIR;
# a memory file system keeps the log store's syncs cheap.
base=/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
work=$(mktemp -d "$base/zaro-fuzz-run.XXXXXX")
keep_work=0
cleanup() { if [ $keep_work -eq 0 ]; then rm -rf "$work"; fi; }
trap cleanup EXIT
export TMPDIR=$work
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_one() {
  local n=$1 bin=$root/build-fuzz/${1}_fuzz out=$work/$1
  mkdir -p "$out/corpus" "$out/artifacts"
  local regs=()
  if [ -d "tests/fuzz/regressions/$n" ]; then
    for r in "$root"/tests/fuzz/regressions/"$n"/*; do [ -f "$r" ] && regs+=("$r"); done
  fi
  if [ ${#regs[@]} -gt 0 ]; then
    if ! "$bin" -artifact_prefix="$out/artifacts/" "${regs[@]}" >"$out/regressions.log" 2>&1; then
      echo "regressions" >"$out/failed"
      return
    fi
  fi
  # The import targets also start from the real files of the interchange
  # tests (other loggers' exports, a LoTW report, zaro's own).
  local real=() pat=
  case $n in
    adi_import|adi_reader) pat='*.adi' ;;
    adx_import|adx_reader) pat='*.adx' ;;
    ja_csv_import) pat='*.csv' ;;
  esac
  if [ -n "$pat" ]; then
    mkdir -p "$out/real"
    cp "$root"/tests/helpers/interchange/$pat "$out/real/"
    real=("$out/real")
  fi
  if ! "$bin" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$out/artifacts/" \
      "$out/corpus" "$root/tests/fuzz/corpus/$n" "${real[@]}" >"$out/fuzz.log" 2>&1; then
    echo "fuzzing" >"$out/failed"
  fi
}

echo "fuzzing ${#names[@]} targets for ${seconds} s each"
jobs_max=$(nproc)
for n in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do sleep 0.2; done
  run_one "$n" &
done
wait

failed=0
printf '%-16s %5s %9s %8s %7s\n' target regr runs exec/s corpus
for n in "${names[@]}"; do
  out=$work/$n
  log=$out/fuzz.log
  stat_of() { sed -n "s/^stat::$1: *//p" "$log" 2>/dev/null | tail -1; }
  nregs=0
  if [ -d "tests/fuzz/regressions/$n" ]; then nregs=$(find "tests/fuzz/regressions/$n" -type f | wc -l); fi
  printf '%-16s %5s %9s %8s %7s\n' "$n" "$nregs" "$(stat_of number_of_executed_units)" \
    "$(stat_of average_exec_per_sec)" "$(find "$out/corpus" -type f | wc -l)"
  if [ -f "$out/failed" ]; then
    failed=1
    what=$(cat "$out/failed")
    echo "---- $n: crash while $what"
    if [ "$what" = regressions ]; then tail -40 "$out/regressions.log"; else grep -v '^#' "$log" | tail -40; fi
    for a in "$out"/artifacts/*; do
      [ -f "$a" ] || continue
      if [ $ci -eq 0 ]; then
        mkdir -p "tests/fuzz/regressions/$n"
        cp "$a" "tests/fuzz/regressions/$n/"
        echo "kept as tests/fuzz/regressions/$n/$(basename "$a")"
      else
        echo "crashing input: $a"
      fi
    done
  fi
done
if [ $failed -ne 0 ]; then
  keep_work=1
  echo "fuzz.sh: a target crashed (outputs in $work)" >&2
  exit 1
fi
echo "fuzzing found nothing"
