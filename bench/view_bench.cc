// The keyword search of View mode on a full log (32767 records), beside its
// limit: counting (F6) and exporting every match (SHIFT+F6), against one
// sequential read of both log files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/full_log.h"
#include "zaro/keyword_export.h"
#include "zaro/log_store.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

namespace fs = std::filesystem;
using namespace zaro;

namespace {

constexpr int kRecords = bench::kFullLog;
const char kControl[] = "V.CFG";

std::string g_view_dir;

// Every record on 7 MHz; one in three a JA1 call sign, one in three without a Qth.
void make_full_log() {
  bench::write_full_log(
      g_view_dir, "V",
      [](int i, char* call, size_t size) { std::snprintf(call, size, "%s%d", i % 3 == 0 ? "JA1" : "JR6", i); },
      [](int i, int f) -> const char* {
        switch (f) {
          case kFieldFrq: return "7.050_CW";
          case kFieldQth: return i % 3 == 1 ? "*" : "\x93\x8C\x8B\x9E\x93\x73\x90\x56\x8F\x68\x8B\xE6";  // "東京都新宿区"
          case kFieldJccg: return "100104";
          default: return nullptr;
        }
      });
}

// The full log as the one open log.
void use_full_log() {
  if (g_view_dir.empty()) {
    g_view_dir = bench::make_scratch_dir("zaro-view-bench");
    make_full_log();
  }
  bench::use_full_log(g_view_dir, kControl);
}

void BM_KeywordCountFullLog(benchmark::State& state) {
  use_full_log();
  const int f = static_cast<int>(state.range(0));
  const char* keyword = f == kFieldCall ? "ja1" : "*";
  const int want = f == kFieldCall ? (kRecords + 2) / 3 : (kRecords + 1) / 3;  // i % 3 == 0, == 1
  for (auto _ : state) {
    int n = keyword_scan(zaro::g.log, f, keyword, nullptr);
    if (n != want) state.SkipWithError("wrong count");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRecords * (kIndexEntrySize + kDataRecordSize));
}
BENCHMARK(BM_KeywordCountFullLog)->Arg(kFieldCall)->Arg(kFieldQth)->Unit(benchmark::kMillisecond);

// Every record matches: 32767 lines written and closed, each run a new file.
void BM_KeywordExportFullLog(benchmark::State& state) {
  use_full_log();
  const std::string out_name = g_view_dir + "/7MHZ.TXT";
  for (auto _ : state) {
    FILE* out = std::fopen(out_name.c_str(), "wb");
    int n = keyword_scan(zaro::g.log, kFieldFrq, "7", out);
    if (std::fclose(out) != 0 || n != kRecords) state.SkipWithError("export failed");
  }
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(out_name));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRecords * (kIndexEntrySize + kDataRecordSize));
}
BENCHMARK(BM_KeywordExportFullLog)->Unit(benchmark::kMillisecond);

// The limit of the export: both log files read once, the export's bytes
// written once.
void BM_KeywordExportPlainReadWrite(benchmark::State& state) {
  use_full_log();
  const std::string out_name = g_view_dir + "/7MHZ.TXT";
  if (!fs::exists(out_name)) {
    FILE* out = std::fopen(out_name.c_str(), "wb");
    keyword_scan(zaro::g.log, kFieldFrq, "7", out);
    std::fclose(out);
  }
  bench::plain_read_write(state, {g.log.idx_name, g.log.dat_name}, fs::file_size(out_name), g_view_dir + "/plain.out");
}
BENCHMARK(BM_KeywordExportPlainReadWrite)->Unit(benchmark::kMillisecond);

// The limit: both files read once, front to back, in one read each.
void BM_BothLogFilesReadOnce(benchmark::State& state) {
  use_full_log();
  std::vector<char> buf(static_cast<size_t>(kRecords) * kDataRecordSize);
  for (auto _ : state) {
    ssize_t a = pread(g.log.idx_fd, buf.data(), static_cast<size_t>(kRecords) * kIndexEntrySize, 0);
    ssize_t b = pread(g.log.dat_fd, buf.data(), buf.size(), 0);
    if (a != static_cast<ssize_t>(kRecords) * kIndexEntrySize || b != static_cast<ssize_t>(buf.size()))
      state.SkipWithError("short read");
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRecords * (kIndexEntrySize + kDataRecordSize));
}
BENCHMARK(BM_BothLogFilesReadOnce)->Unit(benchmark::kMillisecond);

}  // namespace
