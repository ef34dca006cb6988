// A stand-in speech server for tests: SSIP on a private Unix socket, with the
// faults real servers show.
//   ssip_standin SOCKET MODE [LOG]
// MODE: ok       answers every request as speech-dispatcher does;
//       mute     accepts connections and never answers;
//       close    answers the set-up requests, then closes at the first SPEAK;
//       slow     answers every request, each after 5 s;
//       garbage  answers every request with bytes that are no SSIP reply;
//       stream   answers the setting up as ok does, then a GET with data lines
//                ("251-xxx...") that never end in a reply line, for as long
//                as they are read.
// LOG gets one line per request line received ("SPEAK", "CANCEL self", the
// texts, ...). Runs until killed.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "tests/helpers/loopback.h"

namespace {

std::string g_mode;
FILE* g_log = nullptr;
std::mutex g_mu;

void log_line(const std::string& l) {
  if (!g_log) return;
  std::lock_guard<std::mutex> lock(g_mu);
  std::fprintf(g_log, "%s\n", l.c_str());
  std::fflush(g_log);
}

std::string reply_to(const std::string& req) {
  if (req.rfind("SET", 0) == 0) return "200 OK SET\r\n";
  if (req == "GET RATE" || req == "GET PITCH") return "251-0\r\n251 OK GET RETURNED\r\n";
  if (req == "SPEAK") return "230 OK RECEIVING DATA\r\n";
  if (req.rfind("CANCEL", 0) == 0) return "210 OK CANCELED\r\n";
  if (req == "QUIT") return "231 HAPPY HACKING\r\n";
  return "300 ERR UNKNOWN COMMAND\r\n";
}

void serve(int fd) {
  std::string in;
  bool in_text = false;
  char buf[1024];
  for (;;) {
    size_t eol;
    while ((eol = in.find("\r\n")) != std::string::npos) {
      std::string line = in.substr(0, eol);
      in.erase(0, eol + 2);
      log_line(line);
      if (g_mode == "mute") continue;
      std::string reply;
      if (in_text) {
        if (line != ".") continue;
        in_text = false;
        reply = "225-1\r\n225 OK MESSAGE QUEUED\r\n";
      } else {
        if (g_mode == "close" && line == "SPEAK") {
          close(fd);
          return;
        }
        reply = reply_to(line);
        if (line == "SPEAK") in_text = true;
      }
      if (g_mode == "slow") sleep(5);
      if (g_mode == "garbage") reply = "hello there\r\n\x01\x02\xFF garbage\r\n";
      if (g_mode == "stream" && line.rfind("GET", 0) == 0) {
        const std::string data = "251-" + std::string(1000, 'x') + "\r\n";
        std::string block;
        for (int i = 0; i < 64; ++i) block += data;
        while (send_all(fd, block)) {
        }
        close(fd);
        return;
      }
      if (!send_all(fd, reply)) {
        close(fd);
        return;
      }
      if (line == "QUIT") {
        close(fd);
        return;
      }
    }
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      close(fd);
      return;
    }
    in.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: ssip_standin SOCKET ok|mute|close|slow|garbage|stream [LOG]\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  g_mode = argv[2];
  if (argc > 3) g_log = std::fopen(argv[3], "a");
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", argv[1]);
  unlink(argv[1]);
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 8) != 0) {
    std::perror("ssip_standin");
    return 1;
  }
  for (;;) {
    int c = accept(s, nullptr, nullptr);
    if (c < 0) continue;
    std::thread(serve, c).detach();
  }
}
