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

#include "bench/full_log.h"
#include "platform/console.h"
#include "platform/pc98_keys.h"
#include "platform/speech.h"
#include "zaro/aja_lookup.h"
#include "zaro/club_lookup.h"
#include "zaro/field_store.h"
#include "zaro/log_store.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

namespace fs = std::filesystem;
using namespace zaro;

namespace {

constexpr int kRecords = bench::kFullLog;
constexpr int kAjaRecords = 5000;

std::string g_dir;

// A full log: every call sign distinct, JA1ABC at records 100 and 32000.
void make_log() {
  bench::write_full_log(g_dir, "B", [](int i, char* call, size_t size) {
    if (i == 100 || i == 32000) {
      std::strcpy(call, "JA1ABC");
    } else {
      std::snprintf(call, size, "JR%d", i);
    }
  });
}

// An AJA list whose one match for each search is its last record.
void make_aja_list() {
  std::vector<char> list(static_cast<size_t>(kAjaRecords) * kAjaRecordSize, 0);
  for (int i = 0; i < kAjaRecords; ++i) {
    char* r = &list[static_cast<size_t>(i) * kAjaRecordSize];
    bool last = i == kAjaRecords - 1;
    std::snprintf(r, 8, "%d", last ? 9999999 : 100000 + i);
    std::strcpy(r + 8, last ? "\x8D\xC5\x8C\xE3\x82\xCC\x92\xAC" : "\x92\xAC");  // "最後の町" / "町"
    std::strcpy(r + 40, last ? "\xBB\xB2\xBA\xDE\xC9\xCF\xC1" : "\xCF\xC1");     // "ｻｲｺﾞﾉﾏﾁ" / "ﾏﾁ"
  }
  bench::write_bytes(g_dir + "/1AJA.DBL", list);
}

// A club list whose one match for JA1ABC is its last record.
void make_club_list() {
  std::vector<char> list(static_cast<size_t>(kAjaRecords) * kClubRecordSize, 0);
  for (int i = 0; i < kAjaRecords; ++i) {
    char* r = &list[static_cast<size_t>(i) * kClubRecordSize];
    if (i == kAjaRecords - 1) {
      std::strcpy(r, "JA1ABC");
    } else {
      std::snprintf(r, 9, "JA%d", 100000 + i);
    }
    std::snprintf(r + 9, 8, "%d", 100000 + i);
    std::strcpy(r + 17, "\x92\xAC");  // "町"
  }
  bench::write_bytes(g_dir + "/club.dbl", list);
}

void cleanup() {
  log_close(zaro::g.log);
  con_end();
  speech_end();
}

void configure() {
  g.cfg.aja_path = g_dir + "/";
  g.cfg.database1 = g_dir + "/club.dbl";
  std::strcpy(g.cfg.rsnum, "59");
  std::strcpy(g.cfg.memo, "*");
  g.cfg.freq[0] = 0;
  g.cfg.autojump = 'Y';
  std::strcpy(g.run.date_text, "Jan/05/1994");
}

void setup_once() {
  if (g_dir.empty()) {
    g_dir = bench::make_scratch_dir("zaro-bench");
    make_log();
    make_aja_list();
    make_club_list();
    bench::write_bytes(g_dir + "/keys", {});
    setenv("ZARO_KEYS", (g_dir + "/keys").c_str(), 1);
    setenv("ZARO_TRACE", (g_dir + "/trace").c_str(), 1);
    setenv("ZARO_SPEECH", "none", 1);
    bench::fresh_state_once();
    speech_start();
    if (con_start() != 0) std::abort();
    std::atexit(cleanup);
  }
  bench::use_full_log(g_dir, "B.CFG", configure);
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
    field_store(zaro::g, key_code_of_byte('J'), kFieldCall, "JA1ABC");
  }
  if (g.run.past_qso != 32000) state.SkipWithError("past contact not found");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRecords * kIndexEntrySize);
}
BENCHMARK(BM_CallSignOnFullLog)->Unit(benchmark::kMillisecond);

// The same with the band test: the contact's Frq&Mode (FREQ 7.050_CW) judged
// against the Frq&Mode fields of the two earlier contacts, read from the data
// file; then a call sign that begins 11111 stored ones (JR1, JR10 .. JR19999),
// whose every Frq&Mode field is read and judged.
void call_sign_with_band_test(benchmark::State& state, const char* call, int16_t last) {
  setup_once();
  std::strcpy(g.cfg.freq, "7.050_CW");
  for (auto _ : state) {
    field_store(zaro::g, key_code_of_byte('J'), kFieldCall, call);
  }
  g.cfg.freq[0] = 0;
  if (g.run.past_qso != last) state.SkipWithError("past contact not found");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRecords * kIndexEntrySize);
}
void BM_CallSignBandTestOnFullLog(benchmark::State& state) { call_sign_with_band_test(state, "JA1ABC", 32000); }
BENCHMARK(BM_CallSignBandTestOnFullLog)->Unit(benchmark::kMillisecond);
void BM_CallSignBandTest11111Matches(benchmark::State& state) { call_sign_with_band_test(state, "JR1", 19999); }
BENCHMARK(BM_CallSignBandTest11111Matches)->Unit(benchmark::kMillisecond);

void BM_IndexReadOnce(benchmark::State& state) {
  setup_once();
  read_whole(state, g_dir + "/B.DBC");
}
BENCHMARK(BM_IndexReadOnce)->Unit(benchmark::kMillisecond);

void BM_AjaLookupByReading(benchmark::State& state) {
  setup_once();
  for (auto _ : state) {
    if (aja_lookup(*g.files, g.cfg, "JA1ABC", kFieldQth, "\xBB\xB2\xBA\xDE", g.aja) != kAjaByReading) state.SkipWithError("not found");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kAjaRecords * kAjaRecordSize);
}
BENCHMARK(BM_AjaLookupByReading)->Unit(benchmark::kMillisecond);

void BM_AjaLookupByCode(benchmark::State& state) {
  setup_once();
  for (auto _ : state) {
    if (aja_lookup(*g.files, g.cfg, "JA1ABC", kFieldJccg, "9999999", g.aja) != kAjaByCode) state.SkipWithError("not found");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kAjaRecords * kAjaRecordSize);
}
BENCHMARK(BM_AjaLookupByCode)->Unit(benchmark::kMillisecond);

void BM_ClubLookup(benchmark::State& state) {
  setup_once();
  for (auto _ : state) {
    if (club_lookup(*g.files, g.cfg, "JA1ABC", g.club) != 0) state.SkipWithError("not found");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kAjaRecords * kClubRecordSize);
}
BENCHMARK(BM_ClubLookup)->Unit(benchmark::kMillisecond);

void BM_ClubListReadOnce(benchmark::State& state) {
  setup_once();
  read_whole(state, g_dir + "/club.dbl");
}
BENCHMARK(BM_ClubListReadOnce)->Unit(benchmark::kMillisecond);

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
