// The radio through Hamlib's network daemon, rigctld: where it is, how its
// answers read, and a worker of its own that polls it (frequency and mode,
// about every 500 ms) and keeps the last answer. The worker only reports: the
// program reads its state between keys and says what it has to say.
//
// Reading commands are sent: "\chk_vfo" once after connecting, then "+f" and
// "+m" (with "currVFO" when the daemon runs in VFO mode). The only commands
// that change the radio, "F" and "M", are sent only when the program asks
// for them (RigWorker::tune).
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct RigAddress {
  std::string host;
  int port = 0;
};

// "host:port" or "[v6 address]:port". False with a reason in err for a text
// without a host, without a port, or with a port that is not 1-65535.
bool parse_rig_address(std::string_view text, RigAddress* out, std::string* err);

// The log's mode for a mode name of Hamlib ("USB" -> "SSB", "PKTUSB" ->
// "DATA"); nullptr for a name Hamlib does not use.
const char* rig_mode_to_log(std::string_view rig_mode);

// One answer of the extended protocol ("get_freq:", "Key: value" lines, then
// "RPRT n") read from the start of buf.
struct RigAnswer {
  enum Result { kIncomplete, kOk, kRefused, kBad } result = kIncomplete;
  size_t used = 0;      // bytes of buf the answer took (kOk, kRefused)
  long long hz = 0;     // "+f": the frequency in hertz
  std::string mode;     // "+m": the log's mode (may be empty: the radio gave none)
  int rprt = 0;         // the RPRT code
  std::string why;      // kBad, kRefused: what was wrong
};
// The answer to "+f": a frequency of 1 Hz to 1 THz in whole hertz (a
// fraction is cut); anything else is kBad.
RigAnswer parse_freq_answer(std::string_view buf);
// The answer to "+m": a mode name rig_mode_to_log knows, or none.
RigAnswer parse_mode_answer(std::string_view buf);
// The answer to "\chk_vfo" ("0", "1", "CHKVFO 1" or "ChkVFO: 1"): 1 = VFO
// mode, 0 = not, -1 = not one of those (kIncomplete: no whole line yet).
int parse_chk_vfo(std::string_view buf, size_t* used, bool* complete);

struct RigState {
  enum Link { kStarting, kUp, kDown };
  enum Fault { kNone, kResolve, kConnect, kTimeout, kRefused, kClosed, kBadAnswer };
  Link link = kStarting;     // kStarting until the first attempt has ended
  Fault fault = kNone;       // why the link is down
  std::string detail;        // the same in words (for the program's log)
  long long hz = 0;          // the last answer, while the link is up
  std::string mode;
  uint64_t changes = 0;      // counts the changes of hz or mode
  std::chrono::steady_clock::time_point changed_at{};  // when they last changed
  uint64_t downs = 0;        // counts the times the link went down
  uint64_t tunes = 0;        // counts the tunes the daemon took (RPRT 0)
  uint64_t tunes_refused = 0;  // counts the tunes it refused, or that found no link
  std::string tune_detail;   // why the last one was refused
};

// The answer to a command that sets ("F", "M"): its "RPRT n" line. kOk for
// RPRT 0, kRefused for another code, kBad for a line that is no RPRT.
RigAnswer parse_set_answer(std::string_view buf);

struct RigTimings {
  int poll_ms = 500;      // between two readings
  int answer_ms = 2000;   // a connection or an answer that takes longer has failed
  int retry_ms = 2000;    // between two attempts to connect
};

class RigWorker {
 public:
  // Starts the worker thread at once; the first connection is its own work.
  RigWorker(const RigAddress& where, const RigTimings& timings = {});
  // Stops the worker; waits for it at most half a second (a name lookup
  // that hangs is left to end by itself).
  ~RigWorker();
  RigWorker(const RigWorker&) = delete;
  RigWorker& operator=(const RigWorker&) = delete;

  // A copy of the state now; never waits on the network.
  RigState state() const;
  // Asks the worker to set the radio to hz and, when rig_mode is a mode
  // name of Hamlib ("CW", "USB", "PKTUSB"), to that mode with its normal
  // passband; done before its next reading. A tune asked while another
  // waits replaces it. Never waits on the network.
  void tune(long long hz, const std::string& rig_mode);
  // While the link is down, the next attempt to connect is made at once
  // rather than after retry_ms; never waits.
  void try_now();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};
