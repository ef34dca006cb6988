// The DX cluster: a telnet service whose lines the program reads. A worker
// of its own connects over TCP, answers the login prompt with the operator's
// call sign, and hands over the lines it reads, cleaned: telnet negotiation,
// bells, ANSI escapes and other control bytes taken out, every line cut to
// 1 KB. The worker only reports; the program takes the lines between keys.
//
// What is sent: the call sign once at the login prompt, one request for the
// last spots after it ("sh/dx 20"), and "bye" when the worker ends.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rig.h"

// The cluster's host:port is read as the radio's is (parse_rig_address).

// Bytes from the server made into lines. Telnet's IAC sequences (IAC IAC is
// a 0xFF byte, which is then dropped too), ESC sequences (CSI ... final,
// ESC with its intermediate bytes and final one), BEL, CR and every other
// control byte but TAB (a blank) are taken out; bytes 0x80 and up are kept
// for the line's reader to judge. A line past kMaxLine bytes is cut there and
// the rest of it, up to its line feed, dropped.
class ClusterText {
 public:
  static constexpr size_t kMaxLine = 1024;
  // Adds bytes; each whole line is appended to lines.
  void feed(std::string_view bytes, std::vector<std::string>* lines);
  // The line begun and not yet ended (a prompt ends without a line feed).
  const std::string& partial() const { return line_; }
  // Forgets the line begun (a prompt answered ends its line).
  void drop_partial();
  // Forgets everything begun (a new connection).
  void reset();

 private:
  enum Mode { kText, kIac, kIacOption, kIacSub, kIacSubIac, kEsc, kCsi };
  Mode mode_ = kText;
  std::string line_;
  bool cut_ = false;  // the line reached kMaxLine: the rest is dropped
};

// A login prompt: "login:", "Please enter your call", "call:", "callsign:"
// and the like, letter case aside.
bool cluster_is_login_prompt(std::string_view line);

struct ClusterState {
  enum Link { kStarting, kUp, kDown };
  enum Fault { kNone, kResolve, kConnect, kTimeout, kClosed };
  Link link = kStarting;  // kStarting until the first attempt has ended
  Fault fault = kNone;    // why the link is down
  std::string detail;     // the same in words (for the program's log)
  uint64_t downs = 0;     // counts the times the link went down
  std::chrono::steady_clock::time_point up_since{};  // when the link last came up
  uint64_t lines = 0;     // lines read since the start
  uint64_t dropped = 0;   // lines thrown away because the program took none
};

struct ClusterTimings {
  int connect_ms = 5000;         // a connection that takes longer has failed
  int first_retry_ms = 10000;    // after the first failure
  int longest_retry_ms = 120000;  // the interval doubles up to this
  int kept_ms = 60000;           // a connection kept this long starts the intervals afresh
};

class ClusterWorker {
 public:
  // At most this many lines wait for the program; older ones are dropped.
  static constexpr size_t kMaxWaiting = 1000;

  // Starts the worker thread at once; the connection is its own work.
  ClusterWorker(const RigAddress& where, const std::string& call, const ClusterTimings& timings = {});
  // Stops the worker (it says "bye" when connected); waits for it at most
  // half a second.
  ~ClusterWorker();
  ClusterWorker(const ClusterWorker&) = delete;
  ClusterWorker& operator=(const ClusterWorker&) = delete;

  // A copy of the state now; never waits on the network.
  ClusterState state() const;
  // The lines read since the last call, oldest first; never waits.
  std::vector<std::string> take_lines();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};
