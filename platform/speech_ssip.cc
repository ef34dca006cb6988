// A client of speech-dispatcher of our own: SSIP over its Unix socket, line
// by line (CR LF). The socket is non-blocking and every request waits for
// its reply at most a bounded time, so a server that never answers, answers
// late or closes costs the worker that time and nothing more; writes use
// MSG_NOSIGNAL, so a server gone never raises SIGPIPE. A reply that is not
// SSIP ("NNN-..." lines and one "NNN text" line) is a failure too.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/text_clean.h"
#include "platform/speech_output.h"

namespace {

// When the running marked request began, in monotonic milliseconds, or 0 when there is none. It is
// one value for the whole process, so an output opened beside the voice in use must be unmarked or
// it would overwrite that voice's time.
std::atomic<long> g_waiting_since{0};

// The most of one reply that is kept: no reply of the requests made here
// comes near it, and a server that streams more is not speaking SSIP.
constexpr size_t kMostReply = 64 * 1024;

// Monotonic, so a change of the wall clock neither cuts a wait short nor stretches it.
long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

class SsipOutput : public SpeechOutput {
 public:
  SsipOutput(std::string path, int reply_ms, bool marked)
      : path_(std::move(path)), reply_ms_(reply_ms), marked_(marked) {}
  ~SsipOutput() override { close_fd(); }
  const char* name() const override { return "speechd"; }
  int watch_fd() const override { return fd_; }
  bool reached() const override { return reached_; }
  int connect_error() const override { return connect_errno_; }
  void set_marked(bool m) override { marked_ = m; }

  bool open(std::string* err) override {
    close_fd();
    reached_ = false;
    connect_errno_ = 0;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (path_.size() >= sizeof a.sun_path) return fail(err, "socket name too long: " + path_);
    std::memcpy(a.sun_path, path_.c_str(), path_.size() + 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return fail(err, std::string("socket: ") + std::strerror(errno));
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS &&
        errno != EAGAIN) {
      int e = errno;
      close_fd();
      connect_errno_ = e;
      return fail(err, path_ + ": " + std::strerror(e));
    }
    reached_ = true;
    std::string name = "user:zaro:main";
    if (const char* u = std::getenv("USER"); u && *u && !std::strchr(u, '\n') && !std::strchr(u, ':'))
      name = std::string(u) + ":zaro:main";
    for (const std::string& req : {"SET self CLIENT_NAME " + name, std::string("SET self LANGUAGE ja"),
                                   std::string("SET self PRIORITY message")}) {
      if (!request(req + "\r\n", nullptr, err)) {
        close_fd();
        return false;
      }
    }
    // The two settings as the server has them now (kept for the shutdown).
    std::vector<std::string> v;
    if (!request("GET RATE\r\n", &v, err)) return close_fail();
    if (!v.empty()) have_rate_ = parse_setting(v[0], &rate_);
    v.clear();
    if (!request("GET PITCH\r\n", &v, err)) return close_fail();
    if (!v.empty()) have_pitch_ = parse_setting(v[0], &pitch_);
    return true;
  }

  // Takes two exchanges, so it may last twice reply_ms_. The text must hold no line break, since a
  // lone dot on a line ends the message.
  bool say(const std::string& utf8, std::string* err) override {
    if (fd_ < 0) return fail(err, "not connected");
    if (utf8.empty()) return true;
    if (!request("SPEAK\r\n", nullptr, err)) return close_fail();
    // One line; a line that begins with a dot has it doubled.
    std::string body = (utf8[0] == '.' ? "." : "") + utf8 + "\r\n.\r\n";
    // For example ".5" goes out as "..5", then the line with the single dot that ends the text.
    if (!request(body, nullptr, err)) return close_fail();
    return true;
  }

  bool cancel(std::string* err) override {
    if (fd_ < 0) return fail(err, "not connected");
    if (!request("CANCEL self\r\n", nullptr, err)) return close_fail();
    return true;
  }

  // False only when neither setting could be read; one that is missing is given as 0.
  bool get_settings(int* p1, int* p2) override {
    if (!have_rate_ && !have_pitch_) return false;
    *p1 = have_rate_ ? rate_ : 0;
    *p2 = have_pitch_ ? pitch_ : 0;
    return true;
  }

  // Sends only what is in range and differs from the value known: with rate_ read as 30, a rate of
  // 30 or 101 sends nothing. The new value is kept only once the server accepts it.
  void set_settings(int rate, int pitch) override {
    if (fd_ < 0) return;
    std::string err;
    if (rate >= -100 && rate <= 100 && !(have_rate_ && rate == rate_))
      if (request("SET self RATE " + std::to_string(rate) + "\r\n", nullptr, &err)) rate_ = rate;
    if (fd_ >= 0 && pitch >= -100 && pitch <= 100 && !(have_pitch_ && pitch == pitch_))
      if (request("SET self PITCH " + std::to_string(pitch) + "\r\n", nullptr, &err)) pitch_ = pitch;
  }

  // The limit can only shrink: with reply_ms_ at 2000, finish(1500) waits at most 1500 ms. The
  // answer to QUIT does not matter, as the socket is closed either way.
  void finish(int ms) override {
    if (fd_ < 0) return;
    std::string err;
    reply_ms_ = ms < reply_ms_ ? ms : reply_ms_;
    request("QUIT\r\n", nullptr, &err);
    close_fd();
  }

 private:
  static bool fail(std::string* err, const std::string& why) {
    if (err) *err = why;
    return false;
  }
  bool close_fail() {
    close_fd();
    return false;
  }
  // The buffer goes with the socket, or leftovers of the old connection would be read as the first
  // reply of the next.
  void close_fd() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    in_.clear();
  }
  // Reads a leading number and ignores what follows it; *out is untouched on failure.
  static bool parse_setting(const std::string& s, int* out) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str() || v < -100 || v > 100) return false;
    *out = static_cast<int>(v);
    return true;
  }

  // Sends the bytes and reads one whole reply; its "NNN-" lines' texts go to
  // *data. True for a 2xx reply.
  bool request(const std::string& bytes, std::vector<std::string>* data, std::string* err) {
    struct Mark {
      bool on;
      explicit Mark(bool m) : on(m) {
        if (on) g_waiting_since = now_ms();
      }
      ~Mark() {
        if (on) g_waiting_since = 0;
      }
    } mark(marked_);
    const long deadline = now_ms() + reply_ms_;
    size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!wait_for(POLLOUT, deadline, err)) return false;
        continue;
      }
      return fail(err, std::string("send: ") + (n < 0 ? std::strerror(errno) : "nothing sent"));
    }
    size_t taken = 0;  // bytes of this reply read so far (events among them)
    for (;;) {
      size_t eol;
      while ((eol = in_.find("\r\n")) != std::string::npos) {
        taken += eol + 2;
        if (taken > kMostReply) return fail(err, "not an SSIP reply (more than 64 KB)");
        std::string line = in_.substr(0, eol);
        in_.erase(0, eol + 2);
        // (what the server sent goes to the run's log escaped)
        if (line.size() < 4 || !std::isdigit(static_cast<unsigned char>(line[0])) ||
            !std::isdigit(static_cast<unsigned char>(line[1])) ||
            !std::isdigit(static_cast<unsigned char>(line[2])) || (line[3] != '-' && line[3] != ' '))
          return fail(err, "not an SSIP reply: " + text_escaped(line.substr(0, 60)));
        if (line[0] == '7') continue;  // an event, not the reply
        if (line[3] == '-') {
          if (data) data->push_back(line.substr(4));
          continue;
        }
        if (line[0] != '2') return fail(err, "refused: " + text_escaped(line.substr(0, 60)));
        return true;
      }
      if (in_.size() > 4096) return fail(err, "not an SSIP reply (no line end)");
      if (taken + in_.size() > kMostReply) return fail(err, "not an SSIP reply (more than 64 KB)");
      if (!wait_for(POLLIN, deadline, err)) return false;
      char buf[1024];
      ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n > 0) {
        in_.append(buf, static_cast<size_t>(n));
      } else if (n == 0) {
        return fail(err, "the server closed the connection");
      } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
        return fail(err, std::string("recv: ") + std::strerror(errno));
      }
    }
  }

  // The time left is worked out anew on each pass, so signals do not lengthen the wait; a poll
  // that times out goes round once more and ends at the test of left.
  bool wait_for(short what, long deadline, std::string* err) {
    for (;;) {
      long left = deadline - now_ms();
      if (left <= 0) return fail(err, "no answer within " + std::to_string(reply_ms_) + " ms");
      pollfd p{fd_, what, 0};
      int r = poll(&p, 1, static_cast<int>(left));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return fail(err, std::string("poll: ") + std::strerror(errno));
      if (r == 0) continue;
      if (p.revents & (POLLERR | POLLNVAL)) return fail(err, "the connection failed");
      // A hang-up counts as ready: recv then delivers what is still unread before it returns 0.
      if (p.revents & (what | POLLHUP)) return true;
    }
  }

  std::string path_;
  int reply_ms_;
  bool marked_;
  int fd_ = -1;
  std::string in_;
  int rate_ = 0, pitch_ = 0;
  bool have_rate_ = false, have_pitch_ = false;
  bool reached_ = false;
  int connect_errno_ = 0;
};

}  // namespace

// Does not connect yet; open() must come before anything is said.
std::unique_ptr<SpeechOutput> make_ssip_output(const std::string& socket_path, int reply_ms, bool marked) {
  return std::make_unique<SsipOutput>(socket_path, reply_ms, marked);
}

// 0 when no marked request is under way.
long ssip_waiting_since_ms() { return g_waiting_since; }

// *own_server is true only for an unset or empty address, the case in which the worker may start a
// server itself. "unix_socket" alone means the default path, and "unix_socket:/run/x.sock" gives
// "/run/x.sock".
bool speechd_socket_path(const char* address, std::string* path, bool* own_server, std::string* err) {
  *own_server = !(address && *address);
  std::string a = address ? address : "";
  if (!a.empty() && a != "unix_socket") {
    const std::string prefix = "unix_socket:";
    if (a.compare(0, prefix.size(), prefix) != 0 || a.size() == prefix.size()) {
      *err = "SPEECHD_ADDRESS=" + a.substr(0, 80) + " is not unix_socket:/path";
      return false;
    }
    *path = a.substr(prefix.size());
    return true;
  }
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  const char* home = std::getenv("HOME");
  if (run && *run) {
    *path = std::string(run) + "/speech-dispatcher/speechd.sock";
  } else if (home && *home) {
    *path = std::string(home) + "/.cache/speech-dispatcher/speechd.sock";
  } else {
    *err = "no XDG_RUNTIME_DIR or HOME for the speech server's socket";
    return false;
  }
  return true;
}
