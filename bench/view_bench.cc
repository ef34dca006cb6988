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

#include "zaro/keyword_export.h"
#include "zaro/log_store.h"
#include "zaro/state.h"

namespace fs = std::filesystem;
using namespace zaro;

namespace {

constexpr int kRecords = 32767;
const char kControl[] = "V.CFG";

std::string g_view_dir;

void write_all(const std::string& path, const std::vector<char>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

// Every record on 7 MHz; one in three a JA1 call sign, one in three without a Qth.
void make_full_log() {
  std::vector<char> idx(static_cast<size_t>(kRecords) * INDEX_SIZE, 0);
  std::vector<char> dat(static_cast<size_t>(kRecords) * RECORD_SIZE, 0);
  for (int i = 0; i < kRecords; ++i) {
    char* e = &idx[static_cast<size_t>(i) * INDEX_SIZE];
    e[0] = static_cast<char>(i & 0xFF);
    e[1] = static_cast<char>(i >> 8);
    std::snprintf(e + 2, 12, "%s%d", i % 3 == 0 ? "JA1" : "JR6", i);
    char* r = &dat[static_cast<size_t>(i) * RECORD_SIZE];
    std::strcpy(r + 0, "Jan/05/1994");
    std::strcpy(r + 12, "12:34");
    std::strcpy(r + 18, "7.050_CW");
    std::strcpy(r + 30, "599");
    std::strcpy(r + 34, "579");
    std::strcpy(r + 38, "TARO");
    std::strcpy(r + 48, i % 3 == 1 ? "*" : "\x93\x8C\x8B\x9E\x93\x73\x90\x56\x8F\x68\x8B\xE6");  // "東京都新宿区"
    std::strcpy(r + 80, "100104");
    std::strcpy(r + 88, "*");
    std::strcpy(r + 120, "J--");
    std::strcpy(r + 124, "PM95");
  }
  write_all(g_view_dir + "/V.DBC", idx);
  write_all(g_view_dir + "/V.DBL", dat);
}

void remove_view_dir() {
  std::error_code ec;
  fs::remove_all(g_view_dir, ec);
}

// The full log as the one open log (another benchmark of this binary may have
// opened its own before).
void use_full_log() {
  if (g_view_dir.empty()) {
    char tmpl[] = "/tmp/zaro-view-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_view_dir = tmpl;
    make_full_log();
    std::atexit(remove_view_dir);
  }
  if (g.log.idx_fd >= 0 && g.run.control_name == kControl) return;
  log_close();
  g.cfg.data_path = g_view_dir + "/";
  g.run.control_name = kControl;
  log_open();
  if (g.log.count != kRecords) std::abort();
}

void BM_KeywordCountFullLog(benchmark::State& state) {
  use_full_log();
  const int f = static_cast<int>(state.range(0));
  const char* keyword = f == F_CALL ? "ja1" : "*";
  const int want = f == F_CALL ? (kRecords + 2) / 3 : (kRecords + 1) / 3;  // i % 3 == 0, == 1
  for (auto _ : state) {
    int n = keyword_scan(f, keyword, nullptr);
    if (n != want) state.SkipWithError("wrong count");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRecords * (INDEX_SIZE + RECORD_SIZE));
}
BENCHMARK(BM_KeywordCountFullLog)->Arg(F_CALL)->Arg(F_QTH)->Unit(benchmark::kMillisecond);

// Every record matches: 32767 lines written and closed, each run a new file.
void BM_KeywordExportFullLog(benchmark::State& state) {
  use_full_log();
  const std::string out_name = g_view_dir + "/7MHZ.TXT";
  for (auto _ : state) {
    FILE* out = std::fopen(out_name.c_str(), "wb");
    int n = keyword_scan(F_FRQ, "7", out);
    if (std::fclose(out) != 0 || n != kRecords) state.SkipWithError("export failed");
  }
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(out_name));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRecords * (INDEX_SIZE + RECORD_SIZE));
}
BENCHMARK(BM_KeywordExportFullLog)->Unit(benchmark::kMillisecond);

// The limit: both files read once, front to back, in one read each.
void BM_BothLogFilesReadOnce(benchmark::State& state) {
  use_full_log();
  std::vector<char> buf(static_cast<size_t>(kRecords) * RECORD_SIZE);
  for (auto _ : state) {
    ssize_t a = pread(g.log.idx_fd, buf.data(), static_cast<size_t>(kRecords) * INDEX_SIZE, 0);
    ssize_t b = pread(g.log.dat_fd, buf.data(), buf.size(), 0);
    if (a != static_cast<ssize_t>(kRecords) * INDEX_SIZE || b != static_cast<ssize_t>(buf.size()))
      state.SkipWithError("short read");
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRecords * (INDEX_SIZE + RECORD_SIZE));
}
BENCHMARK(BM_BothLogFilesReadOnce)->Unit(benchmark::kMillisecond);

}  // namespace
