// What the operator waits for in Input mode, beside its limit:
//  - a call sign entered on a full log (32767 records): RET to the spoken
//    warning of a past contact, the whole index read by the past-QSO check,
//    against one sequential read of the index file;
//  - an AJA lookup through a list of several thousand records, against one
//    sequential read of the list file.
// Runs on the headless console with the trace written, as a key script would.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/pc98_keys.h"
#include "platform/speech.h"
#include "zaro/aja_lookup.h"
#include "zaro/field_store.h"
#include "zaro/log_store.h"
#include "zaro/state.h"

namespace fs = std::filesystem;
using namespace zaro;

namespace {

constexpr int kRecords = 32767;
constexpr int kAjaRecords = 5000;

std::string g_dir;

void write_bytes(const std::string& path, const std::vector<char>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

// A full log: every call sign distinct, JA1ABC at records 100 and 32000.
void make_log() {
  std::vector<char> idx(static_cast<size_t>(kRecords) * INDEX_SIZE, 0);
  std::vector<char> dat(static_cast<size_t>(kRecords) * RECORD_SIZE, 0);
  for (int i = 0; i < kRecords; ++i) {
    char* e = &idx[static_cast<size_t>(i) * INDEX_SIZE];
    e[0] = static_cast<char>(i & 0xFF);
    e[1] = static_cast<char>(i >> 8);
    if (i == 100 || i == 32000) {
      std::strcpy(e + 2, "JA1ABC");
    } else {
      std::snprintf(e + 2, 12, "JR%d", i);
    }
    char* r = &dat[static_cast<size_t>(i) * RECORD_SIZE];
    std::strcpy(r + 0, "Jan/05/1994");
    std::strcpy(r + 12, "12:34");
    std::strcpy(r + 18, "7.050CW");
    std::strcpy(r + 30, "599");
    std::strcpy(r + 34, "579");
    std::strcpy(r + 38, "TARO");
    std::strcpy(r + 48, "TOKYO");
    std::strcpy(r + 80, "100101");
    std::strcpy(r + 88, "*");
    std::strcpy(r + 120, "J--");
    std::strcpy(r + 124, "PM95");
  }
  write_bytes(g_dir + "/B.DBC", idx);
  write_bytes(g_dir + "/B.DBL", dat);
}

// An AJA list whose one match for each search is its last record.
void make_aja_list() {
  std::vector<char> list(static_cast<size_t>(kAjaRecords) * AJA_SIZE, 0);
  for (int i = 0; i < kAjaRecords; ++i) {
    char* r = &list[static_cast<size_t>(i) * AJA_SIZE];
    bool last = i == kAjaRecords - 1;
    std::snprintf(r, 8, "%d", last ? 9999999 : 100000 + i);
    std::strcpy(r + 8, last ? "\x8D\xC5\x8C\xE3\x82\xCC\x92\xAC" : "\x92\xAC");  // "最後の町" / "町"
    std::strcpy(r + 40, last ? "\xBB\xB2\xBA\xDE\xC9\xCF\xC1" : "\xCF\xC1");     // "ｻｲｺﾞﾉﾏﾁ" / "ﾏﾁ"
  }
  write_bytes(g_dir + "/1AJA.DBL", list);
}

void cleanup() {
  log_close();
  con_end();
  speech_end();
  std::error_code ec;
  fs::remove_all(g_dir, ec);
}

void setup_once() {
  if (g_dir.empty()) {
    char tmpl[] = "/tmp/zaro-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_dir = tmpl;
    make_log();
    make_aja_list();
    write_bytes(g_dir + "/keys", {});
    setenv("ZARO_KEYS", (g_dir + "/keys").c_str(), 1);
    setenv("ZARO_TRACE", (g_dir + "/trace").c_str(), 1);
    setenv("ZARO_SPEECH", "none", 1);
    if (g.log.idx_fd <= 0) state_reset();  // nothing open yet: the records of a fresh run
    speech_start();
    if (con_start() != 0) std::abort();
    std::atexit(cleanup);
  }
  // The full log as the one open log (another benchmark of this binary may
  // have opened its own before).
  if (g.log.idx_fd >= 0 && g.run.control_name == "B.CFG") return;
  log_close();
  g.cfg.data_path = g_dir + "/";
  g.cfg.aja_path = g_dir + "/";
  std::strcpy(g.cfg.rsnum, "59");
  std::strcpy(g.cfg.memo, "*");
  g.cfg.freq[0] = 0;
  g.cfg.autojump = 'Y';
  g.run.control_name = "B.CFG";
  std::strcpy(g.run.date_text, "Jan/05/1994");
  log_open();
  if (g.log.count != kRecords) std::abort();
}

// One read of the whole file, the least any search of it can cost.
void read_whole(benchmark::State& state, const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  std::vector<char> buf(static_cast<size_t>(fs::file_size(path)));
  for (auto _ : state) {
    ssize_t n = pread(fd, buf.data(), buf.size(), 0);
    if (n != static_cast<ssize_t>(buf.size())) state.SkipWithError("short read");
    benchmark::DoNotOptimize(buf.data());
  }
  close(fd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buf.size()));
}

void BM_CallSignOnFullLog(benchmark::State& state) {
  setup_once();
  for (auto _ : state) {
    std::strcpy(g.run.line_buf, "JA1ABC");
    field_store(key_code_of_byte('J'), F_CALL);
  }
  if (g.run.past_qso != 32000) state.SkipWithError("past contact not found");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRecords * INDEX_SIZE);
}
BENCHMARK(BM_CallSignOnFullLog)->Unit(benchmark::kMillisecond);

void BM_IndexReadOnce(benchmark::State& state) {
  setup_once();
  read_whole(state, g_dir + "/B.DBC");
}
BENCHMARK(BM_IndexReadOnce)->Unit(benchmark::kMillisecond);

void BM_AjaLookupByReading(benchmark::State& state) {
  setup_once();
  for (auto _ : state) {
    if (aja_lookup("JA1ABC", F_QTH, "\xBB\xB2\xBA\xDE") != AJA_BY_READING) state.SkipWithError("not found");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kAjaRecords * AJA_SIZE);
}
BENCHMARK(BM_AjaLookupByReading)->Unit(benchmark::kMillisecond);

void BM_AjaLookupByCode(benchmark::State& state) {
  setup_once();
  for (auto _ : state) {
    if (aja_lookup("JA1ABC", F_JCCG, "9999999") != AJA_BY_CODE) state.SkipWithError("not found");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kAjaRecords * AJA_SIZE);
}
BENCHMARK(BM_AjaLookupByCode)->Unit(benchmark::kMillisecond);

void BM_AjaListReadOnce(benchmark::State& state) {
  setup_once();
  read_whole(state, g_dir + "/1AJA.DBL");
}
BENCHMARK(BM_AjaListReadOnce)->Unit(benchmark::kMillisecond);

}  // namespace

// Weak, so that another benchmark file of zaro_bench may bring its own main.
__attribute__((weak)) int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
