#!/usr/bin/env python3
"""Runs the benchmarks of zaro_bench once, each beside its limit (one plain
read, or read and write, of the same bytes) in the same run, and prints each
operation's median, its limit's median, the ratio and the target. The
repetitions of all the benchmarks are taken in a random order (Google
Benchmark's random interleaving), so that an operation and its limit are
each timed across the whole run, not in two moments of a shared machine
that may run at different speeds:

    scripts/bench_ratios.py build-bench/zaro_bench [repetitions]

A pair whose benchmarks are not in this build is left out of the table.
"""
import json
import subprocess
import sys

# (operation, benchmark, limit benchmark, what the limit is, target ratio)
PAIRS = [
    ("past-QSO check, call sign on a full log", "BM_CallSignOnFullLog", "BM_IndexReadOnce", "read of the index", 2),
    ("log search, whole index (all = yes)", "BM_LogSearchAll", "BM_LogIndexReadOnce", "read of the index", 2),
    ("F6 count on Call", "BM_KeywordCountFullLog/0", "BM_BothLogFilesReadOnce", "read of both log files", 2),
    ("F6 count on Qth", "BM_KeywordCountFullLog/7", "BM_BothLogFilesReadOnce", "read of both log files", 2),
    ("AJA lookup by reading, last of 5000", "BM_AjaLookupByReading", "BM_AjaListReadOnce", "read of the list", 2),
    ("AJA lookup by code, last of 5000", "BM_AjaLookupByCode", "BM_AjaListReadOnce", "read of the list", 2),
    ("club lookup, last of 5000", "BM_ClubLookup", "BM_ClubListReadOnce", "read of the list", 2),
    ("Shift+F6 export of every record", "BM_KeywordExportFullLog", "BM_KeywordExportPlainReadWrite",
     "read of both log files, write of the export", 3),
    ("/t of the whole log", "BM_BackupWholeLog", "BM_BackupPlainReadWrite",
     "read of both log files, text written and synced with its folder", 3),
    ("/b answer 1, 32767 lines", "BM_RestoreOverwrite", "BM_RestorePlainReadWrite",
     "read of the text, log bytes written and synced", 3),
    ("awdconv /b, 5000 lines", "BM_AwdconvToList", "BM_AwdconvToListPlain", "read of the text, list written and synced with its folder", 3),
    ("awdconv /t, 5000 records", "BM_AwdconvToText", "BM_AwdconvToTextPlain", "read of the list, text written and synced with its folder", 3),
    ("clubconv /b, 5000 lines", "BM_ClubconvToList", "BM_ClubconvToListPlain", "read of the text, list written and synced with its folder", 3),
    ("clubconv /t, 5000 records", "BM_ClubconvToText", "BM_ClubconvToTextPlain", "read of the list, text written and synced with its folder", 3),
    ("/e to .adi, full log", "BM_ExportAdi", "BM_ExportAdiPlainReadWrite", "read of both log files, file written and synced with its folder", 3),
    ("/e to .adx, full log", "BM_ExportAdx", "BM_ExportAdxPlainReadWrite", "read of both log files, file written and synced with its folder", 3),
    ("/e to .csv, full log", "BM_ExportCsv", "BM_ExportCsvPlainReadWrite", "read of both log files, file written and synced with its folder", 3),
    ("/i of the .adi into an empty log", "BM_ImportAdiIntoEmptyLog", "BM_ImportAdiPlainReadWrite",
     "read of the file, log bytes written and synced with their folder", 3),
    ("/i of the .adx into an empty log", "BM_ImportAdxIntoEmptyLog", "BM_ImportAdxPlainReadWrite",
     "read of the file, log bytes written and synced with their folder", 3),
    ("/i of the .csv into an empty log", "BM_ImportCsvIntoEmptyLog", "BM_ImportCsvPlainReadWrite",
     "read of the file, log bytes written and synced with their folder", 3),
]


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build-bench/zaro_bench"
    reps = sys.argv[2] if len(sys.argv) > 2 else "5"
    names = sorted({n for p in PAIRS for n in p[1:3]})
    pattern = "^(" + "|".join(n.replace("/", "/") for n in names) + ")$"
    out = subprocess.run(
        [binary, "--benchmark_filter=" + pattern, "--benchmark_repetitions=" + reps,
         "--benchmark_enable_random_interleaving=true",
         "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    median = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
            median[b["run_name"]] = b["real_time"] * scale  # microseconds
    print(f"{'operation':42} {'time':>10} {'limit':>10} {'ratio':>7} {'target':>7}  limit is")
    for op, bench, limit, what, target in PAIRS:
        if bench not in median or limit not in median:
            continue
        t, l = median[bench], median[limit]
        mark = "met" if t <= target * l else "NOT met"
        print(f"{op:42} {t:8.1f}us {l:8.1f}us {t / l:6.1f}x {target:6}x  {what}; {mark}")


if __name__ == "__main__":
    main()
