#!/bin/bash
# bench.sh [google-benchmark options...]: builds the benchmarks in Release and
# runs them (never part of the tests); bench.sh --startup runs the start-up
# benchmark alone, bench.sh --ratios [REPETITIONS] the table of each
# operation beside its limit. Each line below runs one group; the
# figures that matter are the ratios to the plain reads beside them.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
startup() {
  # Start-up: from exec to the first screen of Input mode (headless console, an
  # empty key script: zaro draws the screen, finds no key and ends there with
  # exit code 2), on the sample log, beside a process that does nothing (built
  # as zaro is, the C++ library loaded), /bin/true (the C library alone) and
  # `zaro --version` (the dynamic loader and the libraries zaro links, before
  # any work), side by side in one hyperfine run; ratios to the first.
  cmake --build build-bench -j"$(nproc)" --target zaro do_nothing >/dev/null
  if command -v hyperfine >/dev/null; then
    bin=$PWD/build-bench
    start=$(mktemp -d)
    cp packaging/examples/ZARO.CFG packaging/examples/SAMPLE.TXT "$start/"
    : >"$start/keys"
    (
      cd "$start"
      export ZARO_SPEECH=none
      printf '1\n' | "$bin/zaro" /b ZARO.CFG SAMPLE.TXT >/dev/null || true
      # What is timed does reach the first screen.
      ZARO_KEYS=keys ZARO_SCREEN=screen "$bin/zaro" ZARO.CFG 2>/dev/null || true
      grep -q 'Data_Max: *3' screen || { echo "bench.sh: no first screen" >&2; exit 1; }
      echo "zaro links $(ldd "$bin/zaro" | grep -c '=>') shared libraries"
      ZARO_KEYS=keys hyperfine -N -i --warmup 50 --runs 1000 --style none --export-json times.json \
        -n 'a process that does nothing' "$bin/do_nothing" \
        -n '/bin/true' /bin/true \
        -n 'zaro --version' "$bin/zaro --version" \
        -n 'zaro to the first screen' "$bin/zaro ZARO.CFG" >/dev/null 2>hyperfine.err ||
        { cat hyperfine.err >&2; exit 1; }
      # Median and minimum of each, and the median's ratio to doing nothing.
      awk -F'[:,]' '
        /"command":/ { gsub(/^ *"|"$/, "", $2); name = $2 }
        /"median":/ { med[++n] = $2 * 1000; names[n] = name }
        /"min":/ { lo[n] = $2 * 1000 }
        END {
          printf "%-30s %10s %10s %8s\n", "start-up", "median ms", "min ms", "ratio"
          for (i = 1; i <= n; i++)
            printf "%-30s %10.2f %10.2f %7.1fx\n", names[i], med[i], lo[i], med[i] / med[1]
        }' times.json
    )
    rm -rf "$start"
  else
    echo "bench.sh: hyperfine is missing (apt-get install hyperfine): start-up not measured" >&2
  fi
}
if [ "${1:-}" = --startup ]; then
  startup
  exit 0
fi
if [ "${1:-}" = --ratios ]; then
  # Every operation beside its limit (one plain read, or read and write, of
  # the same bytes), in one run, with the ratio and its target.
  cmake --build build-bench -j"$(nproc)" --target zaro_bench >/dev/null
  scripts/bench_ratios.py build-bench/zaro_bench "${2:-5}"
  exit 0
fi
cmake --build build-bench -j"$(nproc)" --target zaro_bench >/dev/null
# The log store on a full log: search all = yes, /t, /b answer 1, each beside one plain read.
build-bench/zaro_bench --benchmark_filter='BM_Log|BM_Backup|BM_Restore' "$@"
# The interchange switches on a full log: /e to .adi, .adx, .csv and /i of
# each into an empty log, beside /t and /b of the same log.
build-bench/zaro_bench --benchmark_filter='BM_Export|BM_Import|BM_BackupWholeLog|BM_RestoreOverwrite' "$@"
# Input mode: a call sign on a full log, an AJA lookup, each beside one plain read.
build-bench/zaro_bench --benchmark_filter='BM_CallSign|BM_IndexRead|BM_Aja' "$@"
# View mode: the keyword search (count, export) on a full log, beside one read of both log files.
build-bench/zaro_bench --benchmark_filter='BM_Keyword|BM_BothLogFiles' "$@"
# Speech: time from a key arriving (headless console, keys through a FIFO) to
# its announcement handed over to the speech worker: with no backend, with a
# private speech-dispatcher, with a server that never answers and with a
# named server that is not there; then a key to the cut-off at the module.
cmake --build build-bench -j"$(nproc)" --target speech_latency zaro console_probe ssip_standin >/dev/null
build-bench/speech_latency keys 2000
# The same with the radio worker polling a real rigctld (dummy radio) beside it.
if command -v rigctld >/dev/null; then build-bench/speech_latency keys 2000 rig; fi
build-bench/speech_latency keys 2000 mute 2>/dev/null
build-bench/speech_latency keys 2000 absent 2>/dev/null
if command -v speech-dispatcher >/dev/null; then
  build-bench/speech_latency keys 2000 speechd 2>/dev/null
  build-bench/speech_latency cut 30 2>/dev/null
fi
startup
