/*
 * Runs the two kinds of radio end that tests connect to: a forked rigctld child, and a thread in
 * this process that answers command lines with fixed replies. Rigctld::start tries the port until
 * a connection succeeds, and set and get each launch a separate rigctl client through run.
 * RigStandIn::start opens the listener and a pipe before its thread begins, and serve alone
 * handles the client sockets. RigStandIn::stop ends the thread through the pipe and joins it
 * before closing the descriptors that serve polls.
 */
#include "tests/helpers/rig_daemon.h"

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/helpers/loopback.h"
#include "tests/helpers/run_process.h"

namespace {

bool can_connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  struct sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<struct sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

}  // namespace

// Binding to port 0 makes the kernel choose; the listener is closed again so that the caller can
// use the number. The result is 0 when no listener could be made.
int free_tcp_port() {
  int port = 0;
  int fd = listen_on_loopback(0, &port);
  if (fd >= 0) close(fd);
  return port;
}

bool Rigctld::start() {
  stop();
  pid_ = fork();
  if (pid_ == 0) {
    // A group of its own keeps the daemon out of reach of signals sent to the test's group, such
    // as an interrupt from the terminal.
    setpgid(0, 0);
    std::string p = std::to_string(port_);
    execlp("rigctld", "rigctld", "-m", "1", "-T", "127.0.0.1", "-t", p.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid_ < 0) return false;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
  while (std::chrono::steady_clock::now() < until) {
    if (can_connect(port_)) return true;
    int st;
    // A daemon that has already ended, for example with 127 because rigctld is not installed, is
    // reaped here rather than waited for until the deadline. Clearing pid_ keeps stop from
    // signalling a number the system may have reused.
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    usleep(20000);
  }
  return false;
}

void Rigctld::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int st;
  waitpid(pid_, &st, 0);
  pid_ = -1;
}

bool Rigctld::set(const std::string& args) const { return run(args, nullptr); }

std::string Rigctld::get(const std::string& args) const {
  std::string out;
  return run(args, &out) ? out : std::string();
}

bool Rigctld::run(const std::string& args, std::string* out) const {
  std::vector<std::string> argv = {"/usr/bin/rigctl", "-m", "2", "-r", address()};
  size_t from = 0;
  // Splits at each single space: "F 7050000" finds the space at 1, pushes "F", goes on from 2 and
  // pushes "7050000". Two spaces in a row would pass an empty argument.
  while (from < args.size()) {
    size_t sp = args.find(' ', from);
    argv.push_back(args.substr(from, sp == std::string::npos ? std::string::npos : sp - from));
    from = sp == std::string::npos ? args.size() : sp + 1;
  }
  ProcessResult r = run_process(argv, current_env(), "/", "", 10);
  if (out) *out = r.out;
  return r.exit_code == 0;
}

bool RigStandIn::start() {
  listen_fd_ = listen_on_loopback(0, &port_);
  if (listen_fd_ < 0 || pipe(stop_pipe_) != 0) return false;
  thread_ = std::thread([this] { serve(); });
  return true;
}

void RigStandIn::stop() {
  // Not joinable means never started or already stopped, so the destructor may follow an explicit
  // stop.
  if (!thread_.joinable()) return;
  char b = 1;
  // serve polls without a time limit, so this byte is what wakes it.
  if (write(stop_pipe_[1], &b, 1) < 0) {
  }
  thread_.join();
  close(listen_fd_);
  close(stop_pipe_[0]);
  close(stop_pipe_[1]);
  listen_fd_ = -1;
}

void RigStandIn::serve() {
  std::vector<int> clients;
  std::map<int, std::string> pending;
  for (;;) {
    // Rebuilt each round: slot 0 is the stop pipe, slot 1 the listener, and clients start at 2. A
    // client accepted in this round is not in p yet and is first read in the next one.
    std::vector<struct pollfd> p = {{stop_pipe_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
    for (int c : clients) p.push_back({c, POLLIN, 0});
    if (poll(p.data(), p.size(), -1) < 0) continue;
    if (p[0].revents) break;
    if (p[1].revents) {
      int c = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) {
        clients.push_back(c);
        ++connections_;
      }
    }
    for (size_t i = 2; i < p.size(); ++i) {
      if (!p[i].revents) continue;
      int c = p[i].fd;
      char buf[512];
      ssize_t n = read(c, buf, sizeof buf);
      if (n <= 0) {
        close(c);
        // The kernel reuses descriptor numbers, so a half line left here would be put in front of
        // a later client's first command.
        pending.erase(c);
        clients.erase(std::find(clients.begin(), clients.end(), c));
        continue;
      }
      if (kind_ == kSilent) continue;
      std::string& in = pending[c];
      in.append(buf, static_cast<size_t>(n));
      size_t nl;
      // Reads do not follow line ends: "+f", a line feed and "+m" in one read answer the first
      // command and keep "+m" until its line feed comes.
      while ((nl = in.find('\n')) != std::string::npos) {
        std::string line = in.substr(0, nl);
        in.erase(0, nl + 1);
        std::string out;
        if (kind_ == kStream && line.rfind("+f", 0) == 0) {
          const std::string lines = [] {
            std::string b;
            for (int k = 0; k < 512; ++k) b += "Frequency: 7050000\n";
            return b;
          }();
          // A block is 512 lines of 19 bytes, 9728 in all, so 108 whole blocks pass the limit of
          // 1048576 bytes.
          for (size_t sent = 0; sent < (1u << 20);) {
            ssize_t w = send(c, lines.data(), lines.size(), MSG_NOSIGNAL);
            if (w <= 0) break;
            sent += static_cast<size_t>(w);
          }
          continue;
        }
        // The order of the branches matters: garbage replaces every reply, and kRefuses takes
        // every command except \chk_vfo, which still gets its normal 0 from the next branch.
        if (kind_ == kGarbage) {
          out = "\x01\xFFhello there, radio friend\n";
        } else if (kind_ == kRefuses && line.rfind("\\chk_vfo", 0) != 0) {
          out = "get_freq:\nRPRT -11\n";
        } else if (line.rfind("\\chk_vfo", 0) == 0) {
          out = "0\n";
        } else if (line.rfind("+f", 0) == 0) {
          out = "get_freq:\nFrequency: " + std::string(kind_ == kBadFreq ? bad_freq : "7050000") + "\nRPRT 0\n";
        } else if (line.rfind("+m", 0) == 0) {
          out = std::string("get_mode:\nMode: ") + (kind_ == kBadMode ? "WARP9" : "CW") + "\nPassband: 500\nRPRT 0\n";
        } else {
          out = "RPRT -1\n";
        }
        if (send(c, out.data(), out.size(), MSG_NOSIGNAL) < 0) {
        }
      }
    }
  }
  for (int c : clients) close(c);
}
