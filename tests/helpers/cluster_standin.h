// The DX cluster's side in the tests: a small TCP server on 127.0.0.1 that
// talks as the cluster programs do (a login prompt amid telnet negotiation,
// a welcome with bells and colour escapes, spot lines and lines that are
// not spots), with the faults of bad servers on request; and a fixture of
// real-format spot lines of the three common cluster programs, each with
// the frequency and call sign it carries.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/helpers/hang.h"

// One line of the fixture: its text (without a line end) and, for a spot,
// what it carries.
struct FixtureLine {
  std::string text;
  bool spot = false;
  long long hz = 0;
  std::string call;
  std::string spotter;
};

// At least 500 spots (CW, SSB, FT8 and RTTY on HF, VHF and microwave bands,
// in the live forms of DXSpider, AR-Cluster and CC Cluster and in the
// listing form of "sh/dx"), with announcements, WWV and WCY lines, talk and
// prompts among them. Spot times are the given hour's minutes (UTC).
std::vector<FixtureLine> cluster_fixture(int hour = 3);

class ClusterStandIn {
 public:
  enum Greeting {
    kLogin,     // IAC negotiation, "login: ", then after the call sign a welcome and a prompt
    kNoPrompt,  // accepts and says nothing until told
    kHangUp,    // accepts and closes at once, every time
  };
  explicit ClusterStandIn(Greeting g = kLogin) : greeting_(g) {}
  ~ClusterStandIn() { stop(); }
  // Listens on 127.0.0.1 and a port of its own (the same one after stop()
  // and start() again).
  bool start();
  // The same on a port of the caller's choice.
  bool start_on(int port) {
    port_ = port;
    return start();
  }
  void stop();
  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  // Bytes for the client now connected (or the next one), sent in order;
  // each waits delay_ms after the one before.
  void send(const std::string& bytes, int delay_ms = 0);
  // The fixture's lines, CR LF each.
  void send_fixture(const std::vector<FixtureLine>& lines);
  // Closes the connection once everything queued before has been sent; the
  // server goes on listening.
  void hang_up();
  // What the clients have sent, every connection's bytes in turn.
  std::string received() const;
  int connections() const { return connections_; }
  // When the last chunk queued was sent whole.
  std::chrono::steady_clock::time_point last_sent_at() const;
  // Waits (up to timeout_ms) until received() holds `text`.
  bool wait_received(const std::string& text, int timeout_ms = kHangMs) const;
  // Waits until everything queued has been sent (or the client is gone).
  bool wait_sent(int timeout_ms = kHangMs) const;

 private:
  struct Chunk {
    std::string bytes;
    int delay_ms = 0;
    bool hang_up = false;
  };
  void serve();
  void serve_client(int fd);
  Greeting greeting_;
  int listen_fd_ = -1;
  int port_ = 0;
  int stop_pipe_[2] = {-1, -1};
  int wake_pipe_[2] = {-1, -1};  // a byte on it: a chunk was queued
  std::atomic<int> connections_{0};
  mutable std::mutex m_;
  mutable std::condition_variable cv_;
  std::deque<Chunk> queue_;
  bool sending_ = false;
  std::string received_;
  std::chrono::steady_clock::time_point last_sent_at_{};
  std::thread thread_;
};
