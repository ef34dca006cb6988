// The radio's side in the tests: the real rigctld with Hamlib's dummy radio
// (-m 1) on 127.0.0.1 and a free port, set with rigctl as an operator would;
// and stand-ins on a port of their own that accept and never answer, or that
// answer every line with garbage.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>

// A TCP port on 127.0.0.1 that nothing listens on now.
int free_tcp_port();

class Rigctld {
 public:
  explicit Rigctld(int port) : port_(port) {}
  ~Rigctld() { stop(); }
  // Starts rigctld -m 1 and waits (up to 5 s) until it accepts connections.
  bool start();
  // SIGKILL, then reaped: the daemon is gone at once, as if it had crashed.
  void stop();
  // rigctl -m 2 -r 127.0.0.1:PORT with these arguments ("F 7050000"); true
  // when it ended with 0.
  bool set(const std::string& args) const;
  // The same, answering rigctl's standard output ("" when it failed):
  // get("f") reads the frequency, get("m") the mode and passband.
  std::string get(const std::string& args) const;
  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  bool run(const std::string& args, std::string* out) const;
  int port_;
  pid_t pid_ = -1;
};

class RigStandIn {
 public:
  enum Kind {
    kSilent,   // accepts, reads, never answers
    kGarbage,  // answers every line with a line that is no answer
    kBadFreq,  // answers "+f" with a frequency that is not one, "+m" as the radio would
    kBadMode,  // answers "+f" well and "+m" with a mode Hamlib has never had
    kRefuses,  // answers every command with RPRT -11 (the radio does not answer the daemon)
    kStream,   // answers "+f" with a megabyte of "Frequency:" lines and no RPRT
  };
  explicit RigStandIn(Kind kind) : kind_(kind) {}
  ~RigStandIn() { stop(); }
  bool start();  // listens on 127.0.0.1 and a port of its own
  void stop();
  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  int connections() const { return connections_; }

  // For kBadFreq: the value given after "Frequency: ".
  std::string bad_freq = "-7050000";

 private:
  void serve();
  Kind kind_;
  int listen_fd_ = -1;
  int port_ = 0;
  int stop_pipe_[2] = {-1, -1};
  std::atomic<int> connections_{0};
  std::thread thread_;
};
