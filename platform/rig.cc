// The rigctld worker: one thread, one non-blocking TCP connection, every wait
// bounded and interruptible, the state handed over under a mutex that is never
// held across a system call.
#include "platform/rig.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "common/band.h"
#include "common/text_clean.h"
#include "platform/tcp_link.h"

namespace {

using Clock = std::chrono::steady_clock;

// False for an empty string, so a missing number is not read as 0. A sign fails too: callers strip
// a leading '-' themselves where one is allowed, and then convert with c - '0' without further
// checks.
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A '\r' is stripped from the end alone, so lines ending in "\r\n" read like those ending in "\n".
// The result is a view into the caller's text and lives no longer than that text.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// One row of the table below: rig is matched exactly, case included, and log is the name handed
// out for it.
struct ModeName {
  const char* rig;
  const char* log;
};
// Hamlib's mode names (rig_strrmode) and what the log calls them. The radio
// cannot tell which data mode its "packet" (data) settings carry (FT8, PSK31,
// packet ...), so they are all DATA; the operator may type the exact one.
constexpr ModeName kModeNames[] = {
    {"USB", "SSB"},      {"LSB", "SSB"},     {"ISBUSB", "SSB"},  {"ISBLSB", "SSB"},
    {"CW", "CW"},        {"CWR", "CW"},      {"CW-R", "CW"},     {"CWN", "CW"},
    {"FM", "FM"},        {"WFM", "FM"},      {"FMN", "FM"},
    {"AM", "AM"},        {"AMS", "AM"},      {"AMN", "AM"},      {"SAM", "AM"},
    {"SAL", "AM"},       {"SAH", "AM"},      {"DSB", "AM"},      {"ECSSUSB", "AM"},
    {"ECSSLSB", "AM"},
    {"RTTY", "RTTY"},    {"RTTYR", "RTTY"},  {"RTTY-R", "RTTY"},
    {"PKTUSB", "DATA"},  {"PKTLSB", "DATA"}, {"PKTFM", "DATA"},  {"PKTFMN", "DATA"},
    {"PKTAM", "DATA"},   {"USB-D", "DATA"},  {"LSB-D", "DATA"},  {"FM-D", "DATA"},
    {"AM-D", "DATA"},    {"USBD1", "DATA"},  {"USBD2", "DATA"},  {"USBD3", "DATA"},
    {"LSBD1", "DATA"},   {"LSBD2", "DATA"},  {"LSBD3", "DATA"},  {"DD", "DATA"},
    {"PSK", "PSK"},      {"PSKR", "PSK"},
    {"D-STAR", "DSTAR"}, {"C4FM", "C4FM"},   {"DPMR", "DV"},     {"DCR", "DV"},
    {"NXDN-VN", "DV"},   {"NXDN-N", "DV"},   {"P25", "DV"},
    {"FAX", "FAX"},
};

// Bounds both the frequencies read from the daemon and those RigWorker::tune accepts.
constexpr long long kMaxHz = 1000000000000LL;  // 1 THz
// The most of one answer that is kept: more is no answer (a daemon that
// streams lines is not heard out).
constexpr size_t kMaxAnswer = 4096;

// Reads "Key: value" lines up to "RPRT n"; value_key's value goes to *value.
RigAnswer parse_answer(std::string_view buf, std::string_view header, std::string_view value_key,
                       std::string* value, bool* found) {
  // Starts as kIncomplete with used 0. Nothing is remembered between calls: the caller appends
  // more bytes and the answer is parsed again from its start. For example "get_freq:\nFrequency:
  // 14074000\nRPRT 0\n" gives kOk, the value "14074000" and used = 10 + 20 + 7 = 37.
  RigAnswer a;
  *found = false;
  size_t pos = 0;
  for (;;) {
    size_t nl = buf.find('\n', pos);
    if (nl == std::string_view::npos) {
      // Tested only when no whole line is left to read, so an answer that is complete in buf is
      // still taken whatever follows it.
      if (buf.size() > kMaxAnswer) {
        a.result = RigAnswer::kBad;
        a.why = "answer too long";
      }
      return a;
    }
    std::string_view line = trim(buf.substr(pos, nl - pos));
    pos = nl + 1;
    if (line.empty()) continue;
    if (line.substr(0, 5) == "RPRT ") {
      std::string_view code = trim(line.substr(5));
      bool negative = !code.empty() && code.front() == '-';
      if (negative) code.remove_prefix(1);
      // Six digits at most keep the sum below within an int. "RPRT -11" has its sign taken off
      // first, passes with "11" and becomes -11.
      if (!all_digits(code) || code.size() > 6) {
        a.result = RigAnswer::kBad;
        a.why = "RPRT without a number";
        return a;
      }
      int n = 0;
      for (char c : code) n = n * 10 + (c - '0');
      a.rprt = negative ? -n : n;
      // Counts through the newline of the RPRT line, so bytes after it stay in the caller's buffer
      // for the next answer.
      a.used = pos;
      // The code outranks the value: a non-zero code is a refusal even when the value line was
      // there, and RPRT 0 without the value is a bad answer.
      if (a.rprt != 0) {
        a.result = RigAnswer::kRefused;
        a.why = "RPRT " + std::to_string(a.rprt);
      } else if (!*found) {
        a.result = RigAnswer::kBad;
        a.why = "no " + std::string(value_key) + " in the answer";
      } else {
        a.result = RigAnswer::kOk;
      }
      return a;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      a.result = RigAnswer::kBad;
      a.why = "not an answer line: " + text_escaped(line.substr(0, 40));
      return a;
    }
    std::string_view key = line.substr(0, colon);
    // The header echoes the command and may carry its arguments after the colon, so the key alone
    // is compared. Keys that are neither the header nor value_key are passed over, and a repeated
    // value_key leaves the last value.
    if (key == header) continue;
    if (key == value_key) {
      *value = std::string(trim(line.substr(colon + 1)));
      *found = true;
    }
  }
}

}  // namespace

// Writes to *out only once host and port have both passed, so a failed call leaves the caller's
// address as it was. "[::1]:4532" gives the host "::1", without brackets, and the port 4532.
bool parse_rig_address(std::string_view text, RigAddress* out, std::string* err) {
  text = trim(text);
  std::string_view host, port;
  if (!text.empty() && text.front() == '[') {
    size_t close = text.find(']');
    if (close == std::string_view::npos) {
      *err = "no closing ] after the address";
      return false;
    }
    host = text.substr(1, close - 1);
    std::string_view rest = text.substr(close + 1);
    if (rest.empty() || rest.front() != ':') {
      *err = "no port";
      return false;
    }
    port = rest.substr(1);
  } else {
    // Splits at the last colon, so an unbracketed "::1:4532" leaves "::1" as the host; the colon
    // still in it is what gives it away as IPv6 and has it turned down.
    size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) {
      *err = "no port (host:port)";
      return false;
    }
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (host.find(':') != std::string_view::npos) {
      *err = "an IPv6 address goes in [ ]";
      return false;
    }
  }
  if (host.empty()) {
    *err = "no host";
    return false;
  }
  // Five digits at most keep p at 99999 or below, so the sum cannot overflow before the range
  // check.
  if (!all_digits(port) || port.size() > 5) {
    *err = port.empty() ? "no port" : "the port is not a number from 1 to 65535";
    return false;
  }
  int p = 0;
  for (char c : port) p = p * 10 + (c - '0');
  if (p < 1 || p > 65535) {
    *err = "the port is not a number from 1 to 65535";
    return false;
  }
  out->host = std::string(host);
  out->port = p;
  return true;
}

// The pointer returned is to a string literal of the table, so it stays valid and needs no
// freeing. A new row needs a log name that mode_by_name knows; otherwise the lookup gives nullptr,
// just as for a name not in the table.
const char* rig_mode_to_log(std::string_view rig_mode) {
  for (const ModeName& m : kModeNames) {
    // The log's name as the mode table holds it (each is one of its names).
    if (rig_mode == m.rig) return mode_by_name(m.log) ? m.log : nullptr;
  }
  return nullptr;
}

RigAnswer parse_freq_answer(std::string_view buf) {
  std::string value;
  bool found;
  RigAnswer a = parse_answer(buf, "get_freq", "Frequency", &value, &found);
  if (a.result != RigAnswer::kOk) return a;
  std::string_view v = value;
  size_t dot = v.find('.');
  // Without a dot, substr(0, npos) takes the whole text. "14074000.55" gives 14074000 and the
  // fraction is dropped; "14074000." passes too, with an empty fraction.
  std::string_view whole = v.substr(0, dot);
  std::string_view frac = dot == std::string_view::npos ? std::string_view() : v.substr(dot + 1);
  if (!all_digits(whole) || (dot != std::string_view::npos && !frac.empty() && !all_digits(frac))) {
    a.result = RigAnswer::kBad;
    a.why = "frequency not a number: " + text_escaped(value.substr(0, 40));
    return a;
  }
  long long hz = 0;
  for (char c : whole) {
    hz = hz * 10 + (c - '0');
    // Stops at the first value past the limit, so hz never exceeds about ten times kMaxHz and a
    // long row of digits cannot overflow it.
    if (hz > kMaxHz) break;
  }
  if (hz < 1 || hz > kMaxHz) {
    a.result = RigAnswer::kBad;
    a.why = "frequency out of range: " + text_escaped(value.substr(0, 40));
    return a;
  }
  a.hz = hz;
  return a;
}

RigAnswer parse_mode_answer(std::string_view buf) {
  std::string value;
  bool found;
  RigAnswer a = parse_answer(buf, "get_mode", "Mode", &value, &found);
  if (a.result != RigAnswer::kOk) return a;
  // Still kOk with an empty mode: the frequency of this reading counts although no mode came with
  // it.
  if (value.empty() || value == "None" || value == "NONE") return a;  // the radio gives none
  // A name without a log mode makes the answer kBad, and ask() then reports the link down. Modes a
  // radio may report therefore have to be in kModeNames.
  const char* log = rig_mode_to_log(value);
  if (!log) {
    a.result = RigAnswer::kBad;
    a.why = "unknown mode: " + text_escaped(value.substr(0, 40));
    return a;
  }
  a.mode = log;
  return a;
}

// Reads a single line, unlike parse_answer, because a setting command is answered by its RPRT line
// alone.
RigAnswer parse_set_answer(std::string_view buf) {
  RigAnswer a;
  size_t nl = buf.find('\n');
  if (nl == std::string_view::npos) {
    if (buf.size() > kMaxAnswer) {
      a.result = RigAnswer::kBad;
      a.why = "answer too long";
    }
    return a;
  }
  std::string_view line = trim(buf.substr(0, nl));
  // A line that is no RPRT leaves code empty, so the digit test below turns it down together with
  // an RPRT that has no number.
  std::string_view code = line.substr(0, 5) == "RPRT " ? trim(line.substr(5)) : std::string_view();
  bool negative = !code.empty() && code.front() == '-';
  if (negative) code.remove_prefix(1);
  if (!all_digits(code) || code.size() > 6) {
    a.result = RigAnswer::kBad;
    a.why = "not an RPRT line: " + std::string(line.substr(0, 40));
    return a;
  }
  int n = 0;
  for (char c : code) n = n * 10 + (c - '0');
  a.rprt = negative ? -n : n;
  a.used = nl + 1;
  a.result = a.rprt == 0 ? RigAnswer::kOk : RigAnswer::kRefused;
  if (a.rprt != 0) a.why = "RPRT " + std::to_string(a.rprt);
  return a;
}

// Takes one line, whatever it says: *used covers it even when the result is -1, so the caller can
// remove it from its buffer.
int parse_chk_vfo(std::string_view buf, size_t* used, bool* complete) {
  size_t nl = buf.find('\n');
  *complete = nl != std::string_view::npos;
  if (!*complete) return -1;
  *used = nl + 1;
  std::string_view line = trim(buf.substr(0, nl));
  // Splits at the last space or colon. "ChkVFO: 1" gives v = "1" and head = "ChkVFO:", whose colon
  // is then cut; a bare "1" has no head.
  size_t sp = line.find_last_of(" :");
  std::string_view v = sp == std::string_view::npos ? line : trim(line.substr(sp + 1));
  std::string_view head = sp == std::string_view::npos ? std::string_view() : trim(line.substr(0, sp));
  if (!head.empty() && head.back() == ':') head.remove_suffix(1);
  // Without this test "RPRT 1" would read as VFO mode, since its last word is "1".
  if (!head.empty() && head != "CHKVFO" && head != "ChkVFO") return -1;
  if (v == "0") return 0;
  if (v == "1") return 1;
  return -1;
}

// ---------------------------------------------------------------------------
// The worker.

struct RigWorker::Shared : WorkerShared {
  // where and timings are set before the thread starts and not changed after, so the worker reads
  // them without the mutex. The fields below them are shared under m.
  RigAddress where;
  RigTimings timings;
  bool retry_now = false;  // the program asks for an attempt at once
  RigState state;
  bool tune_waiting = false;  // a tune asked for and not yet sent
  // Belongs together with tune_mode and tune_waiting: the three are written and taken under one
  // lock, so a frequency is never paired with the mode of another request.
  long long tune_hz = 0;
  std::string tune_mode;

  // Whether the program asked for an attempt at once (the ask is taken).
  bool take_retry_now() {
    // Clears the flag in the same lock that reads it, so one request gives one early attempt.
    std::lock_guard<std::mutex> l(m);
    if (!retry_now || stop) return false;
    retry_now = false;
    return true;
  }
};

namespace {

using Shared = RigWorker::Shared;

// Waits until fd is ready for `events` or the deadline; false at the deadline
// or when the worker is told to stop (or, with no fd, to try again now).
bool wait_fd(Shared& s, int fd, short events, Clock::time_point deadline) {
  // A wake-up that is not a stop goes round again with the same deadline, so it cannot lengthen a
  // wait on a socket. Draining empties the wake-up but leaves retry_now set, and run() finds the
  // request when it next has no connection.
  for (;;) {
    TcpWait w = tcp_wait(s.wake.read_fd(), fd, events, deadline);
    if (w != TcpWait::kWoken) return w == TcpWait::kReady;
    if (s.stopping()) return false;
    // The program's ask for an attempt at once: it ends only a wait
    // between attempts, never a connection or an answer on its way.
    s.wake.drain();
    if (fd < 0) return false;
  }
}

// One worker's connection, used from the worker thread alone, so its own members need no lock;
// what the program sees goes through s_ under s_.m. The steps report their own failure and return
// false, and run() then closes the connection and sets the time of the next attempt.
class Session {
 public:
  explicit Session(Shared& s) : s_(s) {}
  ~Session() { drop(); }

  void run() {
    Clock::time_point next_try = Clock::now();
    while (!s_.stopping()) {
      if (fd_ < 0) {
        // Moves the next attempt to the present, which makes the wait below fall away.
        if (s_.take_retry_now()) next_try = Clock::now();
        if (Clock::now() < next_try) {
          wait_fd(s_, -1, 0, next_try);
          continue;
        }
        if (!open_connection()) {
          // Counted from the end of the failed attempt, so a slow failure is still followed by the
          // full pause.
          next_try = Clock::now() + std::chrono::milliseconds(s_.timings.retry_ms);
          continue;
        }
      }
      // Tuning comes before reading, so the state reported in this pass already comes from a radio
      // that has been sent the new setting.
      if (!tune_if_asked()) {
        drop();
        next_try = Clock::now() + std::chrono::milliseconds(s_.timings.retry_ms);
        continue;
      }
      long long hz;
      std::string mode;
      if (!read_radio(&hz, &mode)) {
        // The connection is not kept after a failed reading: an answer arriving late would be
        // taken for the answer to the next command.
        drop();
        next_try = Clock::now() + std::chrono::milliseconds(s_.timings.retry_ms);
        continue;
      }
      report_up(hz, mode);
      // Waits without the socket, so a daemon that closes during the pause is noticed at the next
      // command. A tune does not end this pause; it is sent when the pause is over.
      wait_fd(s_, -1, 0, Clock::now() + std::chrono::milliseconds(s_.timings.poll_ms));
    }
  }

 private:
  void drop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    // Leftover bytes of the old connection must not be parsed as the first answer of the next one.
    buf_.clear();
  }

  void report_down(RigState::Fault f, const std::string& detail) {
    std::lock_guard<std::mutex> l(s_.m);
    // Counts the change to kDown, not the attempts: five failed connections in a row add 1, while
    // fault and detail follow the latest. A first attempt that fails counts too, since it leaves
    // kStarting.
    if (s_.state.link != RigState::kDown) ++s_.state.downs;
    s_.state.link = RigState::kDown;
    s_.state.fault = f;
    s_.state.detail = detail;
  }

  void report_up(long long hz, const std::string& mode) {
    std::lock_guard<std::mutex> l(s_.m);
    RigState& st = s_.state;
    if (st.link != RigState::kUp || st.hz != hz || st.mode != mode) {
      // A link that comes back with the same frequency and mode turns kUp without counting a
      // change, so a reader watching changes sees nothing new.
      if (st.hz != hz || st.mode != mode || st.changes == 0) {
        ++st.changes;
        st.changed_at = Clock::now();
      }
      st.hz = hz;
      st.mode = mode;
    }
    st.link = RigState::kUp;
    st.fault = RigState::kNone;
    st.detail.clear();
  }

  bool open_connection() {
    // The connect runs its waits through wait_fd, so a stop request ends it as it ends the waits
    // on an open connection.
    TcpConnect c = tcp_connect(
        s_.where.host, s_.where.port, s_.timings.answer_ms,
        [this](int fd, short events, Clock::time_point deadline) { return wait_fd(s_, fd, events, deadline); },
        [this] { return s_.stopping(); });
    if (c.fault == TcpConnect::kResolve) {
      report_down(RigState::kResolve, c.detail);
      return false;
    }
    if (c.fd < 0) {
      report_down(c.fault == TcpConnect::kTimeout ? RigState::kTimeout : RigState::kConnect, c.detail);
      return false;
    }
    // Stored before anything is sent, so that fail_open() has the descriptor to close when the
    // exchange below fails.
    fd_ = c.fd;
    // VFO mode (rigctld --vfo) wants the VFO named in every command.
    if (!send_text("\\chk_vfo\n")) return fail_open();
    int vfo = -1;
    // One deadline covers the whole answer: a daemon that sends it byte by byte gets no more time.
    auto deadline = Clock::now() + std::chrono::milliseconds(s_.timings.answer_ms);
    for (;;) {
      size_t used = 0;
      bool complete = false;
      vfo = parse_chk_vfo(buf_, &used, &complete);
      if (complete) {
        buf_.erase(0, used);
        break;
      }
      if (buf_.size() > kMaxAnswer) break;
      if (!receive(deadline)) return fail_open();
    }
    // A daemon without \chk_vfo answers RPRT: the plain commands then.
    vfo_ = vfo == 1;
    return true;
  }

  bool fail_open() {
    drop();
    return false;
  }

  bool send_text(const std::string& t) {
    size_t off = 0;
    auto deadline = Clock::now() + std::chrono::milliseconds(s_.timings.answer_ms);
    while (off < t.size()) {
      // A send may take part of the text, so off moves on by what was taken. MSG_NOSIGNAL turns a
      // connection closed by the daemon into an error here instead of a SIGPIPE that would end the
      // program.
      ssize_t n = send(fd_, t.data() + off, t.size() - off, MSG_NOSIGNAL);
      if (n > 0) {
        off += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        if (!wait_fd(s_, fd_, POLLOUT, deadline)) {
          report_down(RigState::kTimeout, "the daemon takes no more");
          return false;
        }
        continue;
      }
      report_down(RigState::kClosed, std::string("send: ") + std::strerror(errno));
      return false;
    }
    return true;
  }

  // More bytes into buf_ before the deadline; false (and the link reported
  // down) when none come, the daemon closed, or the worker stops.
  bool receive(Clock::time_point deadline) {
    for (;;) {
      char chunk[1024];
      ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
      if (n > 0) {
        buf_.append(chunk, static_cast<size_t>(n));
        // Returns after the first bytes, whole answer or not; the caller parses and calls again
        // with the same deadline if it needs more.
        return true;
      }
      if (n == 0) {
        report_down(RigState::kClosed, "the daemon closed the connection");
        return false;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        report_down(RigState::kClosed, std::string("recv: ") + std::strerror(errno));
        return false;
      }
      if (!wait_fd(s_, fd_, POLLIN, deadline)) {
        // A wait cut short by a stop is no fault of the daemon, so it is not reported as one.
        if (!s_.stopping()) report_down(RigState::kTimeout, "no answer within the time allowed");
        return false;
      }
    }
  }

  template <class Parse>
  bool ask(const char* command, Parse parse, RigAnswer* out) {
    // In VFO mode "+f" goes out as "+f currVFO\n", otherwise as "+f\n".
    std::string c = std::string(command) + (vfo_ ? " currVFO\n" : "\n");
    if (!send_text(c)) return false;
    auto deadline = Clock::now() + std::chrono::milliseconds(s_.timings.answer_ms);
    for (;;) {
      RigAnswer a = parse(buf_);
      if (a.result == RigAnswer::kOk) {
        buf_.erase(0, a.used);
        *out = a;
        return true;
      }
      // A refused reading costs the connection, since there is nothing to report without it; a
      // refused setting, in set_radio, does not.
      if (a.result == RigAnswer::kRefused) {
        report_down(RigState::kRefused, std::string(command) + ": " + a.why);
        return false;
      }
      if (a.result == RigAnswer::kBad) {
        report_down(RigState::kBadAnswer, std::string(command) + ": " + a.why);
        return false;
      }
      if (!receive(deadline)) return false;
    }
  }

  void tune_refused(const std::string& why) {
    std::lock_guard<std::mutex> l(s_.m);
    ++s_.state.tunes_refused;
    s_.state.tune_detail = why;
  }

  // A command that sets, answered by RPRT alone. False when the link failed;
  // a refusal is counted and the link stays.
  bool set_radio(const std::string& command, bool* refused) {
    if (!send_text(command)) return false;
    auto deadline = Clock::now() + std::chrono::milliseconds(s_.timings.answer_ms);
    for (;;) {
      RigAnswer a = parse_set_answer(buf_);
      if (a.result == RigAnswer::kOk) {
        buf_.erase(0, a.used);
        return true;
      }
      if (a.result == RigAnswer::kRefused) {
        // The refusal is removed from the buffer because the connection goes on: left there, it
        // would be read as the answer to the next command.
        buf_.erase(0, a.used);
        // Cuts the newline off the command for the message, as in "F 14074000: RPRT -1".
        tune_refused(command.substr(0, command.size() - 1) + ": " + a.why);
        *refused = true;
        return true;
      }
      if (a.result == RigAnswer::kBad) {
        report_down(RigState::kBadAnswer, command.substr(0, 1) + ": " + a.why);
        return false;
      }
      if (!receive(deadline)) return false;
    }
  }

  // The tune the program asked for, when one waits: F, then M.
  bool tune_if_asked() {
    long long hz;
    std::string mode;
    {
      std::lock_guard<std::mutex> l(s_.m);
      if (!s_.tune_waiting) return true;
      // Taken before sending, and the values copied, so the network is used without the lock. A
      // tune asked for in the meantime sets the flag again and is sent in the next pass.
      s_.tune_waiting = false;
      hz = s_.tune_hz;
      mode = s_.tune_mode;
    }
    const std::string vfo = vfo_ ? " currVFO" : "";
    bool refused = false;
    if (!set_radio("F" + vfo + " " + std::to_string(hz) + "\n", &refused)) return false;
    // The mode is sent only after the frequency was accepted. The closing 0 asks for the mode's
    // normal passband.
    if (!refused && !mode.empty() && !set_radio("M" + vfo + " " + mode + " 0\n", &refused)) return false;
    if (!refused) {
      std::lock_guard<std::mutex> l(s_.m);
      // One tune counts once, after its F and, if there was a mode, its M were both accepted.
      ++s_.state.tunes;
    }
    return true;
  }

  // Fills hz and mode only when both answers came, so a frequency is never reported without the
  // mode reading that belongs to it.
  bool read_radio(long long* hz, std::string* mode) {
    RigAnswer f, m;
    if (!ask("+f", parse_freq_answer, &f)) return false;
    if (!ask("+m", parse_mode_answer, &m)) return false;
    *hz = f.hz;
    *mode = m.mode;
    return true;
  }

  Shared& s_;
  // -1 while there is no connection; run() decides by it whether to connect.
  int fd_ = -1;
  bool vfo_ = false;
  // Bytes received and not yet used by a parser; each answer accepted is erased from the front.
  std::string buf_;
};

// Holds its own share of the records, so they outlive a RigWorker that stopped waiting. The inner
// block destroys the session, closing its socket, before the worker is marked finished.
void worker_main(std::shared_ptr<Shared> s) {
  {
    Session session(*s);
    session.run();
  }
  s->mark_finished();
}

}  // namespace

RigWorker::RigWorker(const RigAddress& where, const RigTimings& timings)
    : shared_(std::make_shared<Shared>()) {
  shared_->where = where;
  shared_->timings = timings;
  std::shared_ptr<Shared> s = shared_;
  if (!tcp_start_worker([s] { worker_main(s); })) {
    std::lock_guard<std::mutex> l(shared_->m);
    // No worker_main will run to mark the end, so it is marked here for the destructor's wait.
    shared_->finished = true;
    shared_->state.link = RigState::kDown;
    shared_->state.fault = RigState::kConnect;
    shared_->state.detail = "no worker thread";
  }
}

RigWorker::~RigWorker() {
  // The thread owns its share of the records; one still in a name lookup
  // finishes on its own after the program has gone on.
  shared_->stop_and_wait(std::chrono::milliseconds(500));
}

// Leaves a request and returns; the worker picks it up in tune_if_asked(). Requests turned down
// here are counted like those the daemon refuses, so the program finds both in the same place.
void RigWorker::tune(long long hz, const std::string& rig_mode) {
  std::lock_guard<std::mutex> l(shared_->m);
  if (hz < 1 || hz > kMaxHz) {
    ++shared_->state.tunes_refused;
    shared_->state.tune_detail = "no frequency to tune to";
    return;
  }
  if (shared_->state.link != RigState::kUp) {
    // Not kept for later: a radio that comes back minutes after is not retuned.
    ++shared_->state.tunes_refused;
    shared_->state.tune_detail = "the daemon is not connected";
    return;
  }
  shared_->tune_waiting = true;
  shared_->tune_hz = hz;
  // A mode name the log has no mode for is left out, and the frequency is then set alone.
  shared_->tune_mode = rig_mode_to_log(rig_mode) ? rig_mode : "";
}

void RigWorker::try_now() {
  std::lock_guard<std::mutex> l(shared_->m);
  // Does nothing before the first attempt has ended, as the link is then still kStarting, nor
  // while an earlier request has not been taken.
  if (shared_->state.link != RigState::kDown || shared_->retry_now || shared_->stop) return;
  shared_->retry_now = true;
  shared_->wake.wake();
}

RigState RigWorker::state() const {
  // Copies under the lock, so the fields returned belong to the same moment. The worker holds this
  // lock just for short updates, never while it sends or waits.
  std::lock_guard<std::mutex> l(shared_->m);
  return shared_->state;
}
