// The cluster worker: one thread, one non-blocking TCP connection, every wait
// bounded and interruptible, the lines handed over under a mutex that is
// never held across a system call.
#include "platform/cluster.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "common/ascii_fold.h"
#include "platform/tcp_link.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned char kIacByte = 255, kSb = 250, kSe = 240, kWill = 251, kDont = 254;

bool contains_nocase(std::string_view hay, std::string_view needle) {
  if (needle.size() > hay.size()) return false;
  for (size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    size_t j = 0;
    while (j < needle.size() && ascii_upper_char(hay[i + j]) == ascii_upper_char(needle[j])) ++j;
    if (j == needle.size()) return true;
  }
  return false;
}

}  // namespace

void ClusterText::drop_partial() {
  line_.clear();
  cut_ = false;
}

void ClusterText::reset() {
  mode_ = kText;
  line_.clear();
  cut_ = false;
}

void ClusterText::feed(std::string_view bytes, std::vector<std::string>* lines) {
  for (char ch : bytes) {
    unsigned char b = static_cast<unsigned char>(ch);
    switch (mode_) {
      case kIac:
        // IAC IAC is a data byte 0xFF: no text of a spot, dropped.
        if (b == kSb) {
          mode_ = kIacSub;
        } else if (b >= kWill && b <= kDont) {
          mode_ = kIacOption;
        } else {
          mode_ = kText;
        }
        continue;
      case kIacOption: mode_ = kText; continue;
      case kIacSub: if (b == kIacByte) mode_ = kIacSubIac; continue;
      case kIacSubIac: mode_ = b == kSe ? kText : kIacSub; continue;
      case kEsc:
        // CSI, or ESC's intermediate bytes up to its final one ("ESC ( B").
        mode_ = b == '[' ? kCsi : (b >= 0x20 && b <= 0x2F) ? kEsc : kText;
        continue;
      case kCsi:
        if (b >= 0x40 && b <= 0x7E) mode_ = kText;
        continue;
      case kText: break;
    }
    if (b == kIacByte) {
      mode_ = kIac;
      continue;
    }
    if (b == 0x1B) {
      mode_ = kEsc;
      continue;
    }
    if (b == '\n') {
      lines->push_back(std::move(line_));
      line_.clear();
      cut_ = false;
      continue;
    }
    if (b == '\t') b = ' ';
    if (b < 0x20 || b == 0x7F) continue;  // BEL, CR, and the rest of the controls
    if (line_.size() >= kMaxLine) {
      cut_ = true;
      continue;
    }
    line_.push_back(static_cast<char>(b));
  }
}

bool cluster_is_login_prompt(std::string_view line) {
  // Only a short line can be a prompt: a spot or a talk line naming "call:" is none.
  if (line.size() > 80) return false;
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  if (contains_nocase(line, "enter your call") || contains_nocase(line, "your callsign")) return true;
  if (line.empty() || (line.back() != ':' && line.back() != '>')) return false;
  line.remove_suffix(1);
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  for (std::string_view end : {"login", "call", "callsign", "call sign", "username"}) {
    if (line.size() >= end.size() && contains_nocase(line.substr(line.size() - end.size()), end)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// The worker.

struct ClusterWorker::Shared : WorkerShared {
  RigAddress where;
  std::string call;
  ClusterTimings timings;
  ClusterState state;
  std::deque<std::string> lines;
};

namespace {

using Shared = ClusterWorker::Shared;

// Waits until fd is ready for `events` or the deadline; false at the deadline
// or when the worker is told to stop.
bool wait_fd(Shared& s, int fd, short events, Clock::time_point deadline) {
  return tcp_wait(s.wake.read_fd(), fd, events, deadline) == TcpWait::kReady;
}

class Session {
 public:
  explicit Session(Shared& s) : s_(s) {}
  ~Session() { drop(); }

  void run() {
    int retry_ms = s_.timings.first_retry_ms;
    Clock::time_point next_try = Clock::now();
    while (!s_.stopping()) {
      if (Clock::now() < next_try) {
        wait_fd(s_, -1, 0, next_try);
        continue;
      }
      if (open_connection()) {
        Clock::time_point opened = Clock::now();
        read_lines();
        // A server that takes the connection and drops it again at once is
        // tried ever less often, as one that refuses it.
        if (Clock::now() - opened >= std::chrono::milliseconds(s_.timings.kept_ms)) retry_ms = s_.timings.first_retry_ms;
        if (s_.stopping()) {
          // The quit, as a user leaves a cluster; the server may be gone already.
          send_text("bye\n");
          break;
        }
        drop();
      } else if (s_.stopping()) {
        break;
      }
      next_try = Clock::now() + std::chrono::milliseconds(retry_ms);
      retry_ms = std::min(retry_ms * 2, s_.timings.longest_retry_ms);
    }
  }

 private:
  void drop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    text_.reset();
  }

  void report_down(ClusterState::Fault f, const std::string& detail) {
    std::lock_guard<std::mutex> l(s_.m);
    if (s_.state.link != ClusterState::kDown) ++s_.state.downs;
    s_.state.link = ClusterState::kDown;
    s_.state.fault = f;
    s_.state.detail = detail;
  }

  void report_up() {
    std::lock_guard<std::mutex> l(s_.m);
    s_.state.link = ClusterState::kUp;
    s_.state.up_since = Clock::now();
    s_.state.fault = ClusterState::kNone;
    s_.state.detail.clear();
  }

  void hand_over(std::vector<std::string>* lines) {
    if (lines->empty()) return;
    std::lock_guard<std::mutex> l(s_.m);
    for (std::string& line : *lines) {
      if (s_.lines.size() >= ClusterWorker::kMaxWaiting) {
        s_.lines.pop_front();
        ++s_.state.dropped;
      }
      s_.lines.push_back(std::move(line));
      ++s_.state.lines;
    }
    lines->clear();
  }

  bool open_connection() {
    TcpConnect c = tcp_connect(
        s_.where.host, s_.where.port, s_.timings.connect_ms,
        [this](int fd, short events, Clock::time_point deadline) { return wait_fd(s_, fd, events, deadline); },
        [this] { return s_.stopping(); });
    if (c.fault == TcpConnect::kResolve) {
      report_down(ClusterState::kResolve, c.detail);
      return false;
    }
    if (c.fd < 0) {
      if (!s_.stopping()) report_down(c.fault == TcpConnect::kTimeout ? ClusterState::kTimeout : ClusterState::kConnect, c.detail);
      return false;
    }
    fd_ = c.fd;
    logged_in_ = false;
    report_up();
    return true;
  }

  // Best effort, within a second: the only texts are a call sign, one
  // request and the quit, far below any socket buffer.
  bool send_text(const std::string& t) {
    if (fd_ < 0) return false;
    size_t off = 0;
    auto deadline = Clock::now() + std::chrono::milliseconds(1000);
    while (off < t.size()) {
      ssize_t n = send(fd_, t.data() + off, t.size() - off, MSG_NOSIGNAL);
      if (n > 0) {
        off += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) {
        struct pollfd p = {fd_, POLLOUT, 0};
        if (Clock::now() >= deadline || poll(&p, 1, tcp_ms_until(deadline)) <= 0) return false;
        continue;
      }
      return false;
    }
    return true;
  }

  void login_if_asked(const std::vector<std::string>& lines) {
    if (logged_in_) return;
    bool asked = cluster_is_login_prompt(text_.partial());
    for (const std::string& l : lines) asked = asked || cluster_is_login_prompt(l);
    if (!asked) return;
    logged_in_ = true;
    // What the server sends next begins a line of its own.
    if (cluster_is_login_prompt(text_.partial())) text_.drop_partial();
    send_text(s_.call + "\n");
    send_text("sh/dx 20\n");
  }

  // Reads until the server closes, the link fails, or the worker stops.
  void read_lines() {
    std::vector<std::string> lines;
    for (;;) {
      char chunk[4096];
      ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
      if (n > 0) {
        text_.feed(std::string_view(chunk, static_cast<size_t>(n)), &lines);
        login_if_asked(lines);
        hand_over(&lines);
        continue;
      }
      if (n == 0) {
        report_down(ClusterState::kClosed, "the server closed the connection");
        return;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        report_down(ClusterState::kClosed, std::string("recv: ") + std::strerror(errno));
        return;
      }
      // A server may stay silent for hours: only the end of the worker ends this wait.
      if (!wait_fd(s_, fd_, POLLIN, Clock::now() + std::chrono::seconds(60)) && s_.stopping()) return;
    }
  }

  Shared& s_;
  int fd_ = -1;
  bool logged_in_ = false;
  ClusterText text_;
};

void worker_main(std::shared_ptr<Shared> s) {
  {
    Session session(*s);
    session.run();
  }
  s->mark_finished();
}

}  // namespace

ClusterWorker::ClusterWorker(const RigAddress& where, const std::string& call, const ClusterTimings& timings)
    : shared_(std::make_shared<Shared>()) {
  shared_->where = where;
  shared_->call = call;
  shared_->timings = timings;
  std::shared_ptr<Shared> s = shared_;
  if (!tcp_start_worker([s] { worker_main(s); })) {
    std::lock_guard<std::mutex> l(shared_->m);
    shared_->finished = true;
    shared_->state.link = ClusterState::kDown;
    shared_->state.fault = ClusterState::kConnect;
    shared_->state.detail = "no worker thread";
  }
}

ClusterWorker::~ClusterWorker() {
  // A thread still in a name lookup finishes on its own after the program has gone on.
  shared_->stop_and_wait(std::chrono::milliseconds(500));
}

ClusterState ClusterWorker::state() const {
  std::lock_guard<std::mutex> l(shared_->m);
  return shared_->state;
}

std::vector<std::string> ClusterWorker::take_lines() {
  std::vector<std::string> out;
  std::lock_guard<std::mutex> l(shared_->m);
  out.reserve(shared_->lines.size());
  for (std::string& s : shared_->lines) out.push_back(std::move(s));
  shared_->lines.clear();
  return out;
}
