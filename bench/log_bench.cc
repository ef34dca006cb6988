// The log store on a full log (32767 records), beside its limit:
//  - a search of the whole index with all = yes, against one sequential read
//    of the index file;
//  - /t of the whole log, against one sequential read of both log files;
//  - /b with answer 1 of a 32767-line backup text, against one sequential
//    read of that text.
// Each benchmark keeps the program-wide records of the others as it found them.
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
#include "zaro/program_exit.h"
#include "zaro/backup.h"
#include "zaro/log_report.h"
#include "zaro/log_store.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

namespace fs = std::filesystem;
using namespace zaro;

namespace {

constexpr int kRecords = bench::kFullLog;

std::string g_dir;

// A full log L.DBC / L.DBL: call signs JA1000 .. and W1AW at every 1000th record.
void make_log() {
  bench::write_full_log(g_dir, "L", [](int i, char* call, size_t size) {
    if (i % 1000 == 0) {
      std::strcpy(call, "W1AW");
    } else {
      std::snprintf(call, size, "JA%d", 1000 + i);
    }
  });
}

// Runs a backup or restore as a switch run does, with standard output to
// /dev/null and standard input from `answer`. The records of the other
// benchmarks are kept aside meanwhile.
template <class F>
void switch_run(const char* answer, F f) {
  State saved = g;
  state_reset();
  g.cfg.data_path = g_dir + "/";
  g.run.control_name = "L.CFG";
  g.run.switch_run = true;
  std::fflush(stdout);
  int out = dup(1);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  close(null);
  bench::write_bytes(g_dir + "/answer", std::vector<char>(answer, answer + std::strlen(answer)));
  if (!std::freopen((g_dir + "/answer").c_str(), "rb", stdin)) std::abort();
  try {
    log_open(zaro::g);
    f();
  } catch (const ProgramExit&) {
  }
  log_release(zaro::g.log);
  std::fflush(stdout);
  dup2(out, 1);
  close(out);
  g = saved;
}

void setup_once() {
  if (!g_dir.empty()) return;
  g_dir = bench::make_scratch_dir("zaro-logbench");
  bench::write_bytes(g_dir + "/L.CFG", {});
  make_log();
  switch_run("", [] { backup_write(zaro::g, (g_dir + "/L.TXT").c_str()); });
  if (fs::file_size(g_dir + "/L.TXT") < static_cast<uintmax_t>(kRecords) * 60) std::abort();
}

// One plain sequential read of the files, in 64 KB pieces.
void read_files(benchmark::State& state, const std::vector<std::string>& names) {
  std::vector<char> buf(65536);
  int64_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const std::string& n : names) {
      int fd = open((g_dir + "/" + n).c_str(), O_RDONLY);
      ssize_t got;
      while ((got = read(fd, buf.data(), buf.size())) > 0) bytes += got;
      close(fd);
    }
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void BM_LogSearchAll(benchmark::State& state) {
  setup_once();
  State saved = g;
  state_reset();
  g.cfg.data_path = g_dir + "/";
  g.run.control_name = "L.CFG";
  g.run.switch_run = true;
  log_open(zaro::g);
  int16_t found = -1;
  for (auto _ : state) found = log_search(zaro::g.log, "W1AW", 0, true);
  if (found != 32000) state.SkipWithError("wrong last match");
  log_release(zaro::g.log);
  g = saved;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRecords * kIndexEntrySize);
}
BENCHMARK(BM_LogSearchAll)->Unit(benchmark::kMicrosecond);

void BM_LogIndexReadOnce(benchmark::State& state) {
  setup_once();
  read_files(state, {"L.DBC"});
}
BENCHMARK(BM_LogIndexReadOnce)->Unit(benchmark::kMicrosecond);

void BM_BackupWholeLog(benchmark::State& state) {
  setup_once();
  for (auto _ : state) switch_run("", [] { backup_write(zaro::g, (g_dir + "/OUT.TXT").c_str()); });
  if (fs::file_size(g_dir + "/OUT.TXT") != fs::file_size(g_dir + "/L.TXT")) state.SkipWithError("short backup");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRecords * (kIndexEntrySize + kDataRecordSize));
}
BENCHMARK(BM_BackupWholeLog)->Unit(benchmark::kMillisecond);

void BM_LogFilesReadOnce(benchmark::State& state) {
  setup_once();
  read_files(state, {"L.DBC", "L.DBL"});
}
BENCHMARK(BM_LogFilesReadOnce)->Unit(benchmark::kMillisecond);

// The limit of /t: both log files read once, the backup text's bytes written once.
void BM_BackupPlainReadWrite(benchmark::State& state) {
  setup_once();
  bench::plain_read_write(state, {g_dir + "/L.DBC", g_dir + "/L.DBL"}, fs::file_size(g_dir + "/L.TXT"),
                          g_dir + "/plain.out", bench::PlainSync::kFileAndFolder);
}
BENCHMARK(BM_BackupPlainReadWrite)->Unit(benchmark::kMillisecond);

void BM_RestoreOverwrite(benchmark::State& state) {
  setup_once();
  for (auto _ : state) switch_run("1\n", [] { backup_restore(zaro::g, (g_dir + "/L.TXT").c_str()); });
  if (fs::file_size(g_dir + "/L.DBC") != static_cast<uintmax_t>(kRecords) * kIndexEntrySize) {
    state.SkipWithError("restore incomplete");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(fs::file_size(g_dir + "/L.TXT")));
}
BENCHMARK(BM_RestoreOverwrite)->Unit(benchmark::kMillisecond);

// The limit of /b: the text read once, both log files' bytes written once.
void BM_RestorePlainReadWrite(benchmark::State& state) {
  setup_once();
  bench::plain_read_write(state, {g_dir + "/L.TXT"}, static_cast<size_t>(kRecords) * (kIndexEntrySize + kDataRecordSize),
                          g_dir + "/plain.out", bench::PlainSync::kFile);
}
BENCHMARK(BM_RestorePlainReadWrite)->Unit(benchmark::kMillisecond);

void BM_BackupTextReadOnce(benchmark::State& state) {
  setup_once();
  read_files(state, {"L.TXT"});
}
BENCHMARK(BM_BackupTextReadOnce)->Unit(benchmark::kMillisecond);

}  // namespace
