#!/bin/bash
# bench.sh [google-benchmark options...]: builds the benchmarks in Release and
# runs them (never part of the tests). Each line below runs one group; the
# figures that matter are the ratios to the plain reads beside them.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target zaro_bench >/dev/null
# The log store on a full log: search all = yes, /t, /b answer 1, each beside one plain read.
build-bench/zaro_bench --benchmark_filter='BM_Log|BM_Backup|BM_Restore' "$@"
# Input mode: a call sign on a full log (the past-QSO check, with the band test),
# an AJA lookup, each beside one plain read.
build-bench/zaro_bench --benchmark_filter='BM_CallSign|BM_IndexRead|BM_Aja' "$@"
# View mode: the keyword search (count, export) on a full log, beside one read of both log files.
build-bench/zaro_bench --benchmark_filter='BM_Keyword|BM_BothLogFiles' "$@"
# Speech: time from a key arriving (headless console, keys through a FIFO) to
# its announcement handed to the speech backend, with no backend and with a
# private speech-dispatcher; then spd_say to the text at its recording module.
cmake --build build-bench -j"$(nproc)" --target speech_latency zaro >/dev/null
build-bench/speech_latency keys 2000
# The same with the radio worker polling a real rigctld (dummy radio) beside it.
if command -v rigctld >/dev/null; then build-bench/speech_latency keys 2000 rig; fi
if command -v speech-dispatcher >/dev/null; then
  build-bench/speech_latency keys 2000 speechd 2>/dev/null
  build-bench/speech_latency spd 200 2>/dev/null
fi
