// The two converters on lists of 5000 records, each way, beside their limit:
// one plain read of the input file and one plain write of the output's bytes,
// synced with its folder, as the converters replace their output whole.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "awdconv/aja_convert.h"
#include "bench/full_log.h"
#include "clubconv/club_convert.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 5000;

std::string g_dir;

// Runs f in the scratch directory with standard output thrown away.
template <class F>
void quietly_in_dir(F f) {
  fs::path back = fs::current_path();
  fs::current_path(g_dir);
  std::fflush(stdout);
  int out = dup(1);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  close(null);
  f();
  std::fflush(stdout);
  dup2(out, 1);
  close(out);
  fs::current_path(back);
}

void setup_once() {
  if (!g_dir.empty()) return;
  g_dir = bench::make_scratch_dir("zaro-convbench");
  std::string aja, club;
  for (int i = 0; i < kLines; ++i) {
    char line[160];
    // "町" and "ﾏﾁ", "東京都" and "ｸﾗﾌﾞ", as CP932 bytes.
    std::snprintf(line, sizeof line, "%d,\x92\xAC%d,\xCF\xC1%d\r\n", 100000 + i, i, i);
    aja += line;
    std::snprintf(line, sizeof line, "JA1X%d,%d,\x93\x8C\x8B\x9E\x93\x73%d,\xB8\xD7\xCC\xDE%d\r\n", i,
                  100000 + i, i, i);
    club += line;
  }
  bench::write_bytes(g_dir + "/1AJA.TXT", std::vector<char>(aja.begin(), aja.end()));
  bench::write_bytes(g_dir + "/club.txt", std::vector<char>(club.begin(), club.end()));
  // Each conversion's output made once, so that a limit can take its size
  // whichever benchmark runs first.
  quietly_in_dir([] {
    aja_to_list("1AJA.TXT", "1AJA.DBL");
    aja_to_text("1AJA.DBL", "OUT.TXT");
    club_to_list();
  });
}

// One plain read of `in` and one plain write of as many bytes as `out` holds,
// the file and its folder synced once.
void plain_read_write(benchmark::State& state, const char* in, const char* out) {
  bench::plain_read_write(state, {g_dir + "/" + in}, fs::file_size(g_dir + "/" + out), g_dir + "/plain.out",
                          bench::PlainSync::kFileAndFolder);
}

void BM_AwdconvToList(benchmark::State& state) {
  setup_once();
  bool ok = true;
  for (auto _ : state) quietly_in_dir([&] { ok = aja_to_list("1AJA.TXT", "1AJA.DBL"); });
  if (!ok || fs::file_size(g_dir + "/1AJA.DBL") != static_cast<uintmax_t>(kLines) * 72) {
    state.SkipWithError("conversion failed");
  }
}
BENCHMARK(BM_AwdconvToList)->Unit(benchmark::kMicrosecond);

void BM_AwdconvToListPlain(benchmark::State& state) {
  setup_once();
  plain_read_write(state, "1AJA.TXT", "1AJA.DBL");
}
BENCHMARK(BM_AwdconvToListPlain)->Unit(benchmark::kMicrosecond);

void BM_AwdconvToText(benchmark::State& state) {
  setup_once();
  quietly_in_dir([] { aja_to_list("1AJA.TXT", "1AJA.DBL"); });
  bool ok = true;
  for (auto _ : state) quietly_in_dir([&] { ok = aja_to_text("1AJA.DBL", "OUT.TXT"); });
  if (!ok || fs::file_size(g_dir + "/OUT.TXT") != fs::file_size(g_dir + "/1AJA.TXT")) {
    state.SkipWithError("conversion failed");
  }
}
BENCHMARK(BM_AwdconvToText)->Unit(benchmark::kMicrosecond);

void BM_AwdconvToTextPlain(benchmark::State& state) {
  setup_once();
  plain_read_write(state, "1AJA.DBL", "OUT.TXT");
}
BENCHMARK(BM_AwdconvToTextPlain)->Unit(benchmark::kMicrosecond);

void BM_ClubconvToList(benchmark::State& state) {
  setup_once();
  int rc = 0;
  for (auto _ : state) quietly_in_dir([&] { rc = club_to_list(); });
  if (rc != 0 || fs::file_size(g_dir + "/club.dbl") != static_cast<uintmax_t>(kLines) * 81) {
    state.SkipWithError("conversion failed");
  }
}
BENCHMARK(BM_ClubconvToList)->Unit(benchmark::kMicrosecond);

void BM_ClubconvToListPlain(benchmark::State& state) {
  setup_once();
  plain_read_write(state, "club.txt", "club.dbl");
}
BENCHMARK(BM_ClubconvToListPlain)->Unit(benchmark::kMicrosecond);

void BM_ClubconvToText(benchmark::State& state) {
  setup_once();
  quietly_in_dir([] { club_to_list(); });
  int rc = 0;
  for (auto _ : state) quietly_in_dir([&] { rc = club_to_text(); });
  if (rc != 0 || fs::file_size(g_dir + "/club.txt") < static_cast<uintmax_t>(kLines) * 20) {
    state.SkipWithError("conversion failed");
  }
}
BENCHMARK(BM_ClubconvToText)->Unit(benchmark::kMicrosecond);

void BM_ClubconvToTextPlain(benchmark::State& state) {
  setup_once();
  plain_read_write(state, "club.dbl", "club.txt");
}
BENCHMARK(BM_ClubconvToTextPlain)->Unit(benchmark::kMicrosecond);

}  // namespace
