// Benchmark (run by scripts/bench.sh, never by the tests):
//   speech_latency keys N [speechd]  zaro on the headless console, keys fed
//       one at a time through a FIFO: time from writing a key to its
//       announcement's "speak" line in the trace (written just before the
//       text is handed to the backend); then N keys from a plain file, the
//       time per key. With "speechd", a private speech-dispatcher is the backend;
//       with "rig", zaro polls the real rigctld (dummy radio) meanwhile.
//   speech_latency spd N  a private speech-dispatcher: time spd_say takes,
//       and from spd_say to the text in the recording module's file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/helpers/rig_daemon.h"
#include "tests/helpers/speechd_server.h"
#include "tests/run_process.h"
#ifdef ZARO_BENCH_SPEECHD
#include <libspeechd.h>
#endif

namespace {
using Clock = std::chrono::steady_clock;

double us_since(Clock::time_point t) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t).count();
}

void report(const char* what, std::vector<double> v) {
  if (v.empty()) return;
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * v.size()))]; };
  std::printf("%-40s n=%zu median %.0f us  p90 %.0f us  p99 %.0f us  max %.0f us\n", what, v.size(),
              at(0.5), at(0.9), at(0.99), v.back());
}

long file_size(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

long count_lines(const std::string& p) {
  std::string s = read_file(p);
  return static_cast<long>(std::count(s.begin(), s.end(), '\n'));
}

int keys_bench(int n, bool speechd, bool rig = false) {
  std::string dir = make_temp_dir("keybench");
  // With "rig": the real rigctld (dummy radio) polled by zaro's radio worker.
  std::unique_ptr<Rigctld> rigctld;
  if (rig) {
    rigctld = std::make_unique<Rigctld>(free_tcp_port());
    if (!rigctld->start()) {
      std::fprintf(stderr, "rigctld did not start\n");
      return 1;
    }
  }
  std::unique_ptr<PrivateSpeechd> server;
  if (speechd) {
    server = std::make_unique<PrivateSpeechd>(dir + "/sd");
    mkdir((dir + "/sd").c_str(), 0755);
    if (!server->start()) {
      std::fprintf(stderr, "speech-dispatcher: %s\n", server->error().c_str());
      return 1;
    }
  }
  write_file(dir + "/ZARO.CFG", "DATA_PATH=./\r\n" + (rig ? "RIG=" + rigctld->address() + "\r\n" : std::string()));
  std::string fifo = dir + "/keys", trace = dir + "/trace";
  mkfifo(fifo.c_str(), 0600);
  std::string zaro = std::string(ZARO_BINARY_DIR) + "/zaro";
  std::string env = "ZARO_KEYS=" + fifo + " ZARO_TRACE=" + trace + " ZARO_FEP=none ZARO_SPEECH=" +
                    (speechd ? "speechd SPEECHD_ADDRESS=" + server->address() : std::string("none"));
  std::string cmd = "cd '" + dir + "' && env " + env + " '" + zaro + "' ZARO.CFG >/dev/null 2>&1 &";
  if (std::system(cmd.c_str()) != 0) return 1;
  int fd = open(fifo.c_str(), O_WRONLY);
  // Up to the first announcement ("Call:").
  while (read_file(trace).find("speak Call:\n") == std::string::npos) usleep(1000);
  std::vector<double> lat;
  for (int i = 0; i < n; ++i) {
    const char* k = (i % 2 == 0) ? "key RIGHT\n" : "key LEFT\n";
    long before = file_size(trace);
    auto t0 = Clock::now();
    if (write(fd, k, std::strlen(k)) < 0) return 1;
    while (file_size(trace) == before) {
    }
    lat.push_back(us_since(t0));
  }
  if (write(fd, "key ESC\n", 8) < 0) return 1;
  close(fd);
  report(rig ? "key -> announcement (FIFO, none, radio)"
             : speechd ? "key -> announcement (FIFO, speechd)" : "key -> announcement (FIFO, none)", lat);
  // A long script from a plain file: the time per key, start-up subtracted.
  auto run_file = [&](int keys) {
    std::string script;
    for (int i = 0; i < keys; ++i) script += (i % 2 == 0) ? "key RIGHT\n" : "key LEFT\n";
    script += "key ESC\n";
    write_file(dir + "/long", script);
    std::string c = "cd '" + dir + "' && rm -f ZARO.DB? && env " + env + " ZARO_KEYS=long ZARO_TRACE=/dev/null '" +
                    zaro + "' ZARO.CFG >/dev/null 2>&1";
    auto t0 = Clock::now();
    if (std::system(c.c_str()) != 0) std::fprintf(stderr, "run failed\n");
    return us_since(t0);
  };
  double base = run_file(0);
  double full = run_file(n * 10);
  std::printf("%-40s %d keys: %.1f us per key (run %.0f ms, start-up %.0f ms)\n",
              "key script from a file", n * 10, (full - base) / (n * 10), full / 1000, base / 1000);
  if (server) server->stop();
  (void)std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}

int spd_bench(int n) {
#ifdef ZARO_BENCH_SPEECHD
  std::string dir = make_temp_dir("spdbench");
  PrivateSpeechd server(dir);
  if (!server.start()) {
    std::fprintf(stderr, "speech-dispatcher: %s\n", server.error().c_str());
    return 1;
  }
  char* err = nullptr;
  setenv("SPEECHD_ADDRESS", server.address().c_str(), 1);
  SPDConnectionAddress* addr = spd_get_default_address(&err);
  SPDConnection* c = spd_open2("bench", "bench", nullptr, SPD_MODE_THREADED, addr, 0, &err);
  SPDConnectionAddress__free(addr);
  if (!c) {
    std::fprintf(stderr, "spd_open2: %s\n", err ? err : "?");
    return 1;
  }
  spd_set_language(c, "ja");
  std::vector<double> say, arrive;
  for (int i = 0; i < n; ++i) {
    std::string text = "ﾃﾞｰﾀ " + std::to_string(i) + " ｹﾝ";
    long before = count_lines(server.recorded_path());
    auto t0 = Clock::now();
    spd_say(c, SPD_MESSAGE, text.c_str());
    say.push_back(us_since(t0));
    while (count_lines(server.recorded_path()) == before) usleep(100);
    arrive.push_back(us_since(t0));
  }
  spd_close(c);
  report("spd_say call", say);
  report("spd_say -> text at the recorder module", arrive);
  server.stop();
  (void)std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
#else
  std::fprintf(stderr, "built without libspeechd\n");
  return 1;
#endif
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: speech_latency keys N [speechd | rig] | spd N\n");
    return 2;
  }
  int n = std::atoi(argv[2]);
  std::string with = argc > 3 ? argv[3] : "";
  if (std::string(argv[1]) == "keys") return keys_bench(n, with == "speechd", with == "rig");
  if (std::string(argv[1]) == "spd") return spd_bench(n);
  return 2;
}
