// Benchmark (run by scripts/bench.sh, never by the tests):
//   speech_latency keys N [none|speechd|mute|absent|rig]  zaro on the
//       headless console, keys fed one at a time through a FIFO: time from
//       writing a key to its announcement's "speak" line in the trace (written
//       as the text is handed over to the speech worker); then N keys from a
//       plain file, the time per key. The backend: none (ZARO_SPEECH=none, the
//       default), a private speech-dispatcher, a server that never answers
//       (the stand-in's "mute"), or a named server whose socket is not there;
//       "rig" is none with zaro's radio worker polling the real rigctld
//       (dummy radio) meanwhile.
//       "cluster" is none with zaro's cluster worker reading the cluster
//       stand-in, which sends 100 spots a second meanwhile (CLUSTERSPEAK=N:
//       each spot is read and kept, none said), a key each 5 ms so that the
//       keys meet about a thousand spots; "paced" is none with the same
//       pace, its yardstick.
//   speech_latency typing N [none|speechd]  the same with characters typed
//       into the Call field in place of moves: "J" and BS by turns, each
//       said back (an "echo" line in the trace, written as the text is
//       handed over).
//   speech_latency spots N  zaro waiting for a key with a cluster named:
//       the time from the stand-in's sending a spot line to its "speak"
//       line in the trace (handed over to the speech worker); one spot each
//       3.5 s (a spot said by itself waits for the one before).
//   speech_latency flood N  zaro's resident memory while the stand-in sends
//       N spots at 1000 a second (CLUSTERSPEAK=Y), read every 2000 spots.
//   speech_latency cut N  a private speech-dispatcher whose module holds each
//       text 3 s: one text is being said, then a key; the time from the key
//       to the key's own answer at the module (the cut-off comes first).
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

#include <signal.h>
#include <sys/wait.h>

#include "tests/helpers/cluster_standin.h"
#include "tests/helpers/rig_daemon.h"
#include "tests/helpers/speechd_server.h"
#include "tests/helpers/run_process.h"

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

int keys_bench(int n, const std::string& backend, bool typing) {
  // Each key gives one trace line: a move its field's name, a character
  // typed or taken back its echo (J and BS by turns keep the field open).
  const char* const even = typing ? "type J\n" : "key RIGHT\n";
  const char* const odd = typing ? "key BS\n" : "key LEFT\n";
  std::string dir = make_temp_dir("keybench");
  // With "rig": the real rigctld (dummy radio) polled by zaro's radio worker.
  std::unique_ptr<Rigctld> rigctld;
  if (backend == "rig") {
    rigctld = std::make_unique<Rigctld>(free_tcp_port());
    if (!rigctld->start()) {
      std::fprintf(stderr, "rigctld did not start\n");
      return 1;
    }
  }
  // With "cluster": the stand-in sends 100 spots a second for a minute.
  std::unique_ptr<ClusterStandIn> cluster;
  if (backend == "cluster") {
    cluster = std::make_unique<ClusterStandIn>();
    if (!cluster->start()) return 1;
    std::vector<FixtureLine> fx = cluster_fixture();
    std::vector<std::string> spots;
    for (const FixtureLine& f : fx) {
      if (f.spot && f.text.rfind("DX de", 0) == 0) spots.push_back(f.text + "\r\n");
    }
    for (int i = 0; i < 6000; ++i) cluster->send(spots[static_cast<size_t>(i) % spots.size()], 10);
  }
  std::unique_ptr<PrivateSpeechd> server;
  bool speechd = backend == "speechd";
  pid_t standin = -1;
  std::string speech = "none";
  if (backend == "mute") {
    std::string sock = dir + "/mute.sock";
    standin = fork();
    if (standin == 0) {
      std::string prog = std::string(ZARO_BINARY_DIR) + "/ssip_standin";
      execl(prog.c_str(), prog.c_str(), sock.c_str(), "mute", static_cast<char*>(nullptr));
      _exit(127);
    }
    while (access(sock.c_str(), F_OK) != 0) usleep(1000);
    speech = "speechd SPEECHD_ADDRESS=unix_socket:" + sock;
  } else if (backend == "absent") {
    speech = "speechd SPEECHD_ADDRESS=unix_socket:" + dir + "/no-such.sock";
  }
  if (speechd) {
    server = std::make_unique<PrivateSpeechd>(dir + "/sd");
    mkdir((dir + "/sd").c_str(), 0755);
    if (!server->start()) {
      std::fprintf(stderr, "speech-dispatcher: %s\n", server->error().c_str());
      return 1;
    }
  }
  write_file(dir + "/ZARO.CFG",
             "DATA_PATH=./\r\n" + (rigctld ? "RIG=" + rigctld->address() + "\r\n" : std::string()) +
                 (cluster ? "CLUSTER=" + cluster->address() + "\r\nMYCALL=JA1XYZ\r\nCLUSTERSPEAK=N\r\n"
                          : std::string()));
  std::string fifo = dir + "/keys", trace = dir + "/trace";
  mkfifo(fifo.c_str(), 0600);
  std::string zaro = std::string(ZARO_BINARY_DIR) + "/zaro";
  if (speechd) speech = "speechd SPEECHD_ADDRESS=" + server->address();
  std::string env = "ZARO_KEYS=" + fifo + " ZARO_TRACE=" + trace + " ZARO_FEP=none ZARO_SPEECH=" + speech;
  std::string cmd = "cd '" + dir + "' && env " + env + " '" + zaro + "' ZARO.CFG >/dev/null 2>&1 &";
  if (std::system(cmd.c_str()) != 0) return 1;
  int fd = open(fifo.c_str(), O_WRONLY);
  // Up to the first announcement ("Call:").
  while (read_file(trace).find("speak Call:\n") == std::string::npos) usleep(1000);
  std::vector<double> lat;
  for (int i = 0; i < n; ++i) {
    const char* k = (i % 2 == 0) ? even : odd;
    long before = file_size(trace);
    auto t0 = Clock::now();
    if (write(fd, k, std::strlen(k)) < 0) return 1;
    while (file_size(trace) == before) {
    }
    lat.push_back(us_since(t0));
    if (backend == "cluster" || backend == "paced") usleep(5000);
  }
  const std::string end = typing ? "key BS\nkey ESC\n" : "key ESC\n";
  if (write(fd, end.data(), end.size()) < 0) return 1;
  close(fd);
  report(((typing ? "key -> echo (FIFO, " : "key -> announcement (FIFO, ") + backend + ")").c_str(), lat);
  // A long script from a plain file: the time per key, start-up subtracted.
  auto run_file = [&](int keys) {
    std::string script;
    for (int i = 0; i < keys; ++i) script += (i % 2 == 0) ? even : odd;
    script += typing && keys > 0 ? "key BS\nkey ESC\n" : "key ESC\n";  // BS on an empty field ends it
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
  if (cluster) cluster->stop();
  if (standin > 0) {
    kill(standin, SIGKILL);
    waitpid(standin, nullptr, 0);
  }
  (void)std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}

// zaro on the headless console with a cluster named, its keys through a FIFO
// (none sent): the pid, or -1.
pid_t start_with_cluster(const std::string& dir, ClusterStandIn& cluster, const char* speak, int* fifo_fd) {
  write_file(dir + "/ZARO.CFG", "DATA_PATH=./\r\nCLUSTER=" + cluster.address() + "\r\nMYCALL=JA1XYZ\r\nCLUSTERSPEAK=" +
                                    speak + "\r\n");
  std::string fifo = dir + "/keys";
  mkfifo(fifo.c_str(), 0600);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("ZARO_KEYS", fifo.c_str(), 1);
    setenv("ZARO_TRACE", (dir + "/trace").c_str(), 1);
    setenv("ZARO_FEP", "none", 1);
    setenv("ZARO_SPEECH", "none", 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::string zaro = std::string(ZARO_BINARY_DIR) + "/zaro";
    execl(zaro.c_str(), zaro.c_str(), "ZARO.CFG", static_cast<char*>(nullptr));
    _exit(127);
  }
  *fifo_fd = open(fifo.c_str(), O_WRONLY);
  while (read_file(dir + "/trace").find("speak Call:\n") == std::string::npos) usleep(1000);
  return pid;
}

void end_run(pid_t pid, int fd) {
  if (write(fd, "key ESC\n", 8) < 0) kill(pid, SIGKILL);
  close(fd);
  waitpid(pid, nullptr, 0);
}

long rss_kb(pid_t pid) {
  std::string st = read_file("/proc/" + std::to_string(pid) + "/status");
  size_t at = st.find("VmRSS:");
  return at == std::string::npos ? -1 : std::atol(st.c_str() + at + 6);
}

int spots_bench(int n) {
  std::string dir = make_temp_dir("spotbench");
  ClusterStandIn cluster;
  if (!cluster.start()) return 1;
  int fd;
  pid_t pid = start_with_cluster(dir, cluster, "Y", &fd);
  if (!cluster.wait_received("sh/dx 20\n")) return 1;
  std::vector<double> lat;
  const std::string trace = dir + "/trace";
  for (int i = 0; i < n; ++i) {
    usleep(3500000);
    size_t before = read_file(trace).size();
    char line[160];
    std::snprintf(line, sizeof line, "DX de JA1XYZ:     7025.0  JA%dABC       CW 599 TNX          1234Z JA\r\n", i % 10);
    cluster.send(line);
    for (;;) {
      std::string t = read_file(trace);
      if (t.size() > before && t.find("speak \xEF\xBD\xBD", before) != std::string::npos) break;  // "speak ｽ..."
      usleep(200);
    }
    auto done = Clock::now();
    lat.push_back(std::chrono::duration<double, std::micro>(done - cluster.last_sent_at()).count());
  }
  end_run(pid, fd);
  report("spot line sent -> handed to the voice", lat);
  cluster.stop();
  (void)std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}

int flood_bench(int n) {
  std::string dir = make_temp_dir("floodbench");
  ClusterStandIn cluster;
  if (!cluster.start()) return 1;
  int fd;
  pid_t pid = start_with_cluster(dir, cluster, "Y", &fd);
  if (!cluster.wait_received("sh/dx 20\n")) return 1;
  std::vector<FixtureLine> fx = cluster_fixture();
  std::vector<std::string> spots;
  for (const FixtureLine& f : fx) {
    if (f.spot && f.text.rfind("DX de", 0) == 0) spots.push_back(f.text + "\r\n");
  }
  std::printf("%-40s %8s %10s\n", "flood at 1000 spots a second", "spots", "VmRSS KB");
  std::printf("%-40s %8d %10ld\n", "", 0, rss_kb(pid));
  int sent = 0;
  while (sent < n) {
    // 2000 spots in two seconds, 100 every 100 ms.
    for (int b = 0; b < 20 && sent < n; ++b) {
      std::string chunk;
      for (int i = 0; i < 100 && sent < n; ++i, ++sent) chunk += spots[static_cast<size_t>(sent) % spots.size()];
      cluster.send(chunk, 100);
    }
    cluster.wait_sent();
    usleep(300000);  // the program takes the last lines between keys
    // A key now and then, answered as ever.
    if (write(fd, "key RIGHT\n", 10) < 0) return 1;
    std::printf("%-40s %8d %10ld\n", "", sent, rss_kb(pid));
  }
  end_run(pid, fd);
  cluster.stop();
  (void)std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}

int cut_bench(int n) {
  std::string dir = make_temp_dir("cutbench");
  mkdir((dir + "/sd").c_str(), 0755);
  PrivateSpeechd server(dir + "/sd");
  server.set_hold(3);
  if (!server.start()) {
    std::fprintf(stderr, "speech-dispatcher: %s\n", server.error().c_str());
    return 1;
  }
  std::string fifo = dir + "/keys";
  mkfifo(fifo.c_str(), 0600);
  std::string probe = std::string(ZARO_BINARY_DIR) + "/console_probe";
  std::string cmd = "cd '" + dir + "' && env ZARO_KEYS=" + fifo +
                    " ZARO_FEP=none ZARO_READINGS=off ZARO_SPEECH=speechd SPEECHD_ADDRESS=" + server.address() +
                    " '" + probe + "' >/dev/null 2>&1 &";
  if (std::system(cmd.c_str()) != 0) return 1;
  int fd = open(fifo.c_str(), O_WRONLY);
  auto send = [&](const std::string& s) { return write(fd, s.data(), s.size()) == static_cast<ssize_t>(s.size()); };
  std::vector<double> lat;
  for (int i = 0; i < n; ++i) {
    // A text being said (recorded, its module holding it) ...
    long before = count_lines(server.recorded_path());
    if (!send("type l\ntype LONG" + std::to_string(i) + "\nkey RET\n")) return 1;
    while (count_lines(server.recorded_path()) == before) usleep(200);
    usleep(100000);
    // ... then a key: the first key of a line cuts it off, the line's text follows.
    before = count_lines(server.recorded_path());
    auto t0 = Clock::now();
    if (!send("type l\ntype K\nkey RET\n")) return 1;
    while (count_lines(server.recorded_path()) == before) usleep(100);
    lat.push_back(us_since(t0));
    std::string rec = server.recorded();
    if (rec.size() >= 4 && rec.compare(rec.size() - 4, 4, "end\n") == 0) {
      std::fprintf(stderr, "the text was not cut off\n");
      return 1;
    }
  }
  send("type q\n");
  close(fd);
  report("key -> cut-off and the key's text at the module", lat);
  server.stop();
  (void)std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: speech_latency keys N [none|speechd|mute|absent|rig|cluster] | typing N [none|speechd] | "
                 "spots N | flood N | cut N\n");
    return 2;
  }
  int n = std::atoi(argv[2]);
  if (std::string(argv[1]) == "keys") return keys_bench(n, argc > 3 ? argv[3] : "none", false);
  if (std::string(argv[1]) == "typing") return keys_bench(n, argc > 3 ? argv[3] : "none", true);
  if (std::string(argv[1]) == "cut") return cut_bench(n);
  if (std::string(argv[1]) == "spots") return spots_bench(n);
  if (std::string(argv[1]) == "flood") return flood_bench(n);
  return 2;
}
