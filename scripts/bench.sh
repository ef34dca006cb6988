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
build-bench/speech_latency keys 2000 mute 2>/dev/null
build-bench/speech_latency keys 2000 absent 2>/dev/null
if command -v speech-dispatcher >/dev/null; then
  build-bench/speech_latency keys 2000 speechd 2>/dev/null
  build-bench/speech_latency cut 30 2>/dev/null
fi
