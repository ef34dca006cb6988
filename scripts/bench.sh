#!/bin/bash
# bench.sh [google-benchmark options...]: builds the benchmarks in Release and
# runs them (never part of the tests); bench.sh --startup runs the start-up
# benchmark alone, bench.sh --memory the peak memory on a full log,
# bench.sh --ratios [REPETITIONS] the table of each operation beside its
# limit. Each line below runs one group; the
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
memory() {
  # Peak memory (maximum resident set, /usr/bin/time) of zaro on a full log of
  # 32767 records (made with /b from a generated text): Input mode with a
  # call sign's past-QSO check, and View mode with an F search for the last
  # record; the smallest of three runs each. ZARO_BINARY names another build
  # of zaro to measure the same way.
  cmake --build build-bench -j"$(nproc)" --target zaro >/dev/null
  local bin=${ZARO_BINARY:-$PWD/build-bench/zaro} dir
  dir=$(mktemp -d)
  (
    cd "$dir"
    printf 'DATA_PATH=./\r\n' >ZARO.CFG
    awk 'BEGIN { for (i = 0; i < 32767; i++)
      printf "JA%d,Jan/%02d/1994,%02d:%02d,7.050_CW,599,599,TARO,TOKYO,100101,memo,J--,PM95\r\n",
             1000 + i, i % 28 + 1, int(i / 60) % 24, i % 60 }' >full.txt
    # A switch run ends with exit code 1; what it made is checked instead.
    printf '1\n' | ZARO_SPEECH=none "$bin" /b ZARO.CFG full.txt >restore.out || true
    [ "$(stat -c %s ZARO.DBC)" = $((32767 * 14)) ] || { cat restore.out >&2; exit 1; }
    printf 'type ja33766\nkey RET\nkey ESC\n' >input.keys
    printf 'key HOME\ntype f\ntype ja33766\nkey RET\nkey ESC\nkey ESC\n' >view.keys
    printf '%-52s %10s\n' "peak memory on a full log ($bin)" "KB"
    for k in input view; do
      best=
      for _ in 1 2 3; do
        kb=$(ZARO_SPEECH=none ZARO_FEP=none ZARO_KEYS=$k.keys ZARO_TRACE=/dev/null \
          /usr/bin/time -f '%M' "$bin" ZARO.CFG 2>&1 >/dev/null | tail -1)
        if [ -z "$best" ] || [ "$kb" -lt "$best" ]; then best=$kb; fi
      done
      case $k in
        input) what="Input mode, a call sign's past-QSO check" ;;
        view) what="View mode, F search for the last record" ;;
      esac
      printf '%-52s %10s\n' "$what" "$best"
    done
  )
  rm -rf "$dir"
}
interchange() {
  # Whole processes, side by side in one hyperfine run (its shell's start
  # subtracted), each beside its limit: a plain program that reads the same
  # input and writes and syncs its output once (bench/plain_copy.cc; with
  # --folder the folder synced too, as a text replaced whole is, and as the
  # files of a new log are: the limits of /i into an empty log write a new
  # file and sync it with its folder).
  #  - /i of an ADIF file of other loggers' shape (6191 records; ZARO_BENCH_ADIF
  #    names another, such as ADIF's own test file) into an empty log, beside
  #    the plain program and beside adif-parser-ts's parse of the same file,
  #    timed inside node (node's start-up not counted);
  #  - /t, /b (answer 1), /e .adi and /i .adi of a full log of 32767 records;
  #  - /i of 32767 contacts of one call sign into a full log of that call sign
  #    (every contact matched against every record of the call sign's half
  #    hour, none added).
  cmake --build build-bench -j"$(nproc)" --target zaro plain_copy >/dev/null
  command -v hyperfine >/dev/null || { echo "bench.sh: hyperfine is missing" >&2; exit 1; }
  local bin=$PWD/build-bench dir src=$PWD
  dir=$(mktemp -d)
  (
    cd "$dir"
    export ZARO_SPEECH=none ZARO_FEP=none TZ=Asia/Tokyo
    printf 'DATA_PATH=./\r\n' >F.CFG
    printf 'DATA_PATH=./e/\r\n' >E.CFG
    printf 'DATA_PATH=./one/\r\n' >ONE.CFG
    mkdir -p e one
    awk 'BEGIN { for (i = 0; i < 32767; i++)
      printf "JA%d,Jan/%02d/1994,%02d:%02d,7.050_CW,599,599,TARO,TOKYO,100101,memo,J--,PM95\r\n",
             1000 + i, i % 28 + 1, int(i / 60) % 24, i % 60 }' >full.txt
    printf '1\n' | "$bin/zaro" /b F.CFG full.txt >/dev/null || true
    [ "$(stat -c %s F.DBC)" = $((32767 * 14)) ] || { echo "bench.sh: no full log" >&2; exit 1; }
    "$bin/zaro" /e F.CFG full.adi >/dev/null || true
    "$bin/zaro" /t F.CFG full.bak >/dev/null || true
    awk 'BEGIN { for (i = 0; i < 32767; i++) { d = int(i / 1440)
      printf "JA1ABC,Jan/%02d/%04d,%02d:%02d,7.050_CW,599,599,TARO,TOKYO,100101,memo,J--,PM95\r\n",
             d % 28 + 1, 1994 + int(d / 28), int(i / 60) % 24, i % 60 } }' >one.txt
    printf '1\n' | "$bin/zaro" /b ONE.CFG one.txt >/dev/null || true
    cp one/ONE.DBC one.DBC && cp one/ONE.DBL one.DBL
    python3 "$src/scripts/bench_inputs.py" one-call one_more.adi
    if [ -n "${ZARO_BENCH_ADIF:-}" ]; then cp "$ZARO_BENCH_ADIF" in.adi; else python3 "$src/scripts/bench_inputs.py" loggers in.adi; fi
    size() { stat -c %s "$1"; }
    log_bytes=$((32767 * (14 + 131)))
    hyperfine -i --warmup 3 --runs "${RUNS:-30}" --style none --export-json ix.json \
      -p 'rm -f e/E.DBC e/E.DBL' -n '/i of in.adi into an empty log' "$bin/zaro /i E.CFG in.adi" \
      -p 'rm -f plain.out' -n 'limit: in.adi read, its bytes written to a new file, synced with its folder' \
      "$bin/plain_copy --folder plain.out $(size in.adi) in.adi" \
      -p : -n '/t of the full log' "$bin/zaro /t F.CFG t.txt" \
      -p : -n 'limit: log read, text written, synced with its folder' \
      "$bin/plain_copy --folder plain.out $(size full.bak) F.DBC F.DBL" \
      -p : -n '/b of the full log (overwrite)' "printf '1\n' | $bin/zaro /b F.CFG full.bak" \
      -p : -n 'limit: text read, log bytes written and synced' "$bin/plain_copy plain.out $log_bytes full.bak" \
      -p : -n '/e .adi of the full log' "$bin/zaro /e F.CFG out.adi" \
      -p : -n 'limit: log read, .adi written, synced with its folder' \
      "$bin/plain_copy --folder plain.out $(size full.adi) F.DBC F.DBL" \
      -p 'rm -f e/E.DBC e/E.DBL' -n '/i .adi of the full log into an empty log' "$bin/zaro /i E.CFG full.adi" \
      -p 'rm -f plain.out' -n 'limit: .adi read, log bytes written to a new file, synced with its folder' \
      "$bin/plain_copy --folder plain.out $log_bytes full.adi" \
      -p 'cp one.DBC one/ONE.DBC' -n '/i of 32767 more of one call sign into a full log of it' \
      "$bin/zaro /i ONE.CFG one_more.adi" >/dev/null 2>hyperfine.err || { cat hyperfine.err >&2; exit 1; }
    node_ms=
    nm=${NODE_PATH:-$src/build/node/node_modules}
    if command -v node >/dev/null && [ -d "$nm/adif-parser-ts" ]; then
      node_ms=$(NODE_PATH=$nm node "$src/bench/adif_parse_time.js" in.adi 30 | cut -d' ' -f1)
    fi
    python3 "$src/scripts/bench_inputs.py" table ix.json "$node_ms"
  )
  rm -rf "$dir"
}
if [ "${1:-}" = --interchange ]; then
  interchange
  exit 0
fi
import_memory() {
  # Peak memory (maximum resident set, /usr/bin/time) of /i into an empty log:
  # a one-record file (the empty run), a full log's .adi and .adx, and the
  # hostile ones: a CSV line of 8 million commas, an .adx nested 2 million
  # deep, and 1 GB files, as a file and through a pipe (refused by size).
  cmake --build build-bench -j"$(nproc)" --target zaro >/dev/null
  local bin=$PWD/build-bench/zaro dir
  dir=$(mktemp -d)
  (
    cd "$dir"
    export ZARO_SPEECH=none TZ=Asia/Tokyo
    printf 'DATA_PATH=./\r\n' >F.CFG
    printf 'DATA_PATH=./e/\r\n' >E.CFG
    mkdir e
    awk 'BEGIN { for (i = 0; i < 32767; i++)
      printf "JA%d,Jan/%02d/1994,%02d:%02d,7.050_CW,599,599,TARO,TOKYO,100101,memo,J--,PM95\r\n",
             1000 + i, i % 28 + 1, int(i / 60) % 24, i % 60 }' >full.txt
    printf '1\n' | "$bin" /b F.CFG full.txt >/dev/null || true
    "$bin" /e F.CFG full.adi >/dev/null || true
    "$bin" /e F.CFG full.adx >/dev/null || true
    printf '<CALL:4>W1AW<QSO_DATE:8>20260101<TIME_ON:4>0000<EOR>\n' >one.adi
    python3 -c "
open('commas.csv', 'w').write(',' * (8 << 20) + '\r\n')
open('deep.adx', 'w').write('<?xml version=\"1.0\"?><ADX><RECORDS><RECORD>' + '<X>' * 2000000)
f = open('big.adi', 'wb'); f.seek((1 << 30) - 1); f.write(b'\n'); f.close()"
    printf '%-44s %10s %8s\n' "/i into an empty log" "peak KB" "s"
    for f in one.adi full.adi full.adx commas.csv deep.adx big.adi; do
      rm -f e/*
      printf '%-44s %10s %8s\n' "$f ($(stat -c %s $f) bytes)" \
        $(/usr/bin/time -f '%M %e' "$bin" /i E.CFG $f 2>&1 >/dev/null | tail -1)
    done
    rm -f e/*
    printf '%-44s %10s %8s\n' "big.adi through a pipe" \
      $(cat big.adi | /usr/bin/time -f '%M %e' "$bin" /i E.CFG /dev/stdin 2>&1 >/dev/null | tail -1)
  )
  rm -rf "$dir"
}
if [ "${1:-}" = --import-memory ]; then
  import_memory
  exit 0
fi
if [ "${1:-}" = --memory ]; then
  memory
  exit 0
fi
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
# Characters typed into a field: the time to each one's echo handed over.
build-bench/speech_latency typing 2000
# The same with the radio worker polling a real rigctld (dummy radio) beside it.
if command -v rigctld >/dev/null; then build-bench/speech_latency keys 2000 rig; fi
# The DX cluster: keys while the stand-in sends 100 spots a second; a spot
# line to its hand-over while zaro waits for a key; memory under a flood.
build-bench/speech_latency keys 2000 paced
build-bench/speech_latency keys 2000 cluster
build-bench/speech_latency spots 10
build-bench/speech_latency flood 10000
build-bench/speech_latency keys 2000 mute 2>/dev/null
build-bench/speech_latency keys 2000 absent 2>/dev/null
if command -v speech-dispatcher >/dev/null; then
  build-bench/speech_latency keys 2000 speechd 2>/dev/null
  build-bench/speech_latency typing 2000 speechd 2>/dev/null
  build-bench/speech_latency cut 30 2>/dev/null
fi
startup
