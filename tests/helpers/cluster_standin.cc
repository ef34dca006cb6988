/*
 * Builds spot lines whose frequency and call are known, and plays a DX cluster over loopback TCP,
 * one client at a time. start() opens the pipes and the socket and runs serve() on a thread, which
 * hands each accepted client to serve_client() unless it hangs up at once. A test queues chunks
 * and wakes that thread through a pipe; the thread sends them and records what the client sends.
 * One mutex guards the queue, the record and the sending state, and a condition variable wakes
 * waiting tests. Queue and record outlast a connection.
 */
#include "tests/helpers/cluster_standin.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "tests/helpers/loopback.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Station {
  long long tenths_khz;  // the frequency in tenths of a kHz
  const char* comment;
};

// Where spots are on the air: CW, SSB, FT8 and RTTY, HF to microwave.
constexpr Station kPlaces[] = {
    {18230, "CW 599"},          {35250, "CW 23 dB 25 WPM CQ"}, {70250, "CW 599 TNX"},
    {70740, "FT8 -12 dB"},      {70430, "RTTY 45.45 bd"},      {71600, "LSB 5/9"},
    {101360, "FT8 -15dB"},      {101200, "CW 18 dB 22 WPM"},   {140250, "CW 599 UP 2"},
    {140740, "FT8 -08 dB JA"},  {140800, "RTTY contest"},      {141950, "SSB 59 QSX 14.200"},
    {142250, "USB pile-up"},    {180750, "CW"},                {181000, "FT8 -20 dB"},
    {181400, "SSB"},            {210250, "cw tnx qso"},        {210740, "FT8"},
    {210800, "RTTY"},           {212950, "SSB 5/9 up 5"},      {249150, "FT8 -10"},
    {249400, "SSB"},            {280250, "CW 599"},            {280740, "FT8 -11 dB"},
    {284950, "USB"},            {500900, "CW beacon"},         {501250, "SSB es"},
    {503130, "FT8 -18 dB PM95"}, {1440500, "CW"},              {1441740, "FT8 -22 dB"},
    {1443000, "SSB 55 tropo"},  {4322000, "SSB 55"},           {4320500, "CW EME"},
    {12961000, "CW 529 rain scatter"}, {12962000, "SSB 5/5"},  {23201000, "CW"},
    {57601000, "CW 529"},       {103681000, "SSB 5/7 PM95 > PM85"}, {103680500, "CW 519"},
    {240481000, "CW 419 rs"},
};

constexpr const char* kCalls[] = {"JA2ABC", "JH1XYZ", "7K1AAA", "JA6QQQ/1", "VK2DX", "W1AW",
                                  "DL1ABC", "UA0AAA", "BV2AA", "HL5XYZ", "VU2ABC", "ZL1AB",
                                  "F5ABC", "G4XYZ", "K1ABC/P", "JR3BOT"};
constexpr const char* kSpotters[] = {"JA1XYZ", "JA1XYZ-#", "K1TTT", "W3LPL-2", "DK0WCY", "JH7CL-@"};
constexpr const char* kCountries[] = {"JA", "VK", "PM95", "FN20", "JO60", ""};

// Whole-number arithmetic keeps the text exactly equal to the frequency in the fixture: 70251
// gives "7025.1".
std::string khz_text(long long tenths) {
  char b[32];
  std::snprintf(b, sizeof b, "%lld.%lld", tenths / 10, tenths % 10);
  return b;
}

// A text longer than n is kept whole, so a long field moves the later columns and loses nothing.
std::string pad(std::string s, size_t n) {
  if (s.size() < n) s.resize(n, ' ');
  return s;
}

// Too long a text is kept whole here too: at i = 37 the ten characters of "10368100.1" stand in a
// field of 8, and the call starts two columns later.
std::string right(std::string s, size_t n) { return s.size() < n ? std::string(n - s.size(), ' ') + s : s; }

}  // namespace

std::vector<FixtureLine> cluster_fixture(int hour) {
  std::vector<FixtureLine> out;
  const size_t places = std::size(kPlaces), calls = std::size(kCalls), spotters = std::size(kSpotters);
  for (int i = 0; i < 520; ++i) {
    const Station& st = kPlaces[i % places];
    FixtureLine f;
    f.spot = true;
    // The round number i / places shifts the call. There are 40 places and 16 calls, so i alone
    // would give a place just two calls in turn; with the shift the first place gets calls 0, 9, 2
    // and so on, a new one in each of its 13 rounds.
    f.call = kCalls[(i / places + i) % calls];
    f.spotter = kSpotters[i % spotters];
    // A few kHz apart from round to round, the tenths varied.
    long long tenths = st.tenths_khz + (i / places) % 7 * 10 + i % 3;
    // A tenth of a kHz is 100 Hz. For i = 85, place 5 (71600) in round 2 gives 71600 + 20 + 1 =
    // 71621, so the text says 7162.1 and hz is 7162100.
    f.hz = tenths * 100;
    char time[8];
    // The minutes wrap after 59, so times repeat through the fixture and do not rise from its
    // first line to its last.
    std::snprintf(time, sizeof time, "%02d%02dZ", hour, i % 60);
    std::string comment = st.comment;
    switch (i % 4) {
      case 0:  // DXSpider: spotter to column 15, the call from column 26, the time near 71
        f.text = "DX de " + pad(f.spotter + ":", 9) + right(khz_text(tenths), 9) + "  " + pad(f.call, 12) + " " +
                 pad(comment, 30) + " " + time + " " + kCountries[i % std::size(kCountries)];
        break;
      case 1:  // AR-Cluster: the comment in the spotter's own letters, the state after the time
        f.text = "DX de " + pad(f.spotter + ":", 10) + right(khz_text(tenths), 8) + "  " + pad(f.call, 13) +
                 pad(comment, 31) + time + " " + (i % 2 ? "MA" : "");
        break;
      case 2:  // CC Cluster: skimmer spots, the locator after the time
        f.text = "DX de " + pad(f.spotter + ":", 11) + right(khz_text(tenths), 10) + " " + pad(f.call, 12) + " " +
                 pad(comment, 29) + " " + time + " " + (i % 3 ? "FN42" : "JO22");
        break;
      default: {  // the listing form of sh/dx
        f.text = right(khz_text(tenths), 9) + "  " + pad(f.call, 12) + " 4-Jan-2027 " + time + "  " +
                 pad(comment, 30) + " <" + f.spotter + ">";
        break;
      }
    }
    out.push_back(f);
    // These lines keep spot false and hz 0. Some come close to a spot, with "DX de" but no
    // frequency, or a frequency within talk.
    if (i % 25 == 0) {
      for (const char* t : {"To ALL de JA1XYZ: CQ ALL JA contest this weekend",
                            "WWV de W0MU <18>:   SFI=150, A=5, K=1, No Storms -> No Storms",
                            "WCY de DK0WCY-1 <18> : K=2 expK=3 A=8 R=95 SFI=150 SA=eru GMF=qui Au=no",
                            "JA1XYZ de JA7CL-2  4-Jan-2027 0300Z dxspider >",
                            "JA3ZZZ de JA1XYZ: 7025 is busy tonight",
                            "DX de JA1XYZ: not a spot at all",
                            "Hello Taro, this is JA7CL-2 in Sendai running DXSpider V1.57",
                            "sh/dx 20", ""}) {
        FixtureLine n;
        n.text = t;
        out.push_back(n);
      }
    }
  }
  return out;
}

bool ClusterStandIn::start() {
  if (pipe(stop_pipe_) != 0) return false;
  // Non-blocking, because serve_client() reads this pipe until it is empty and would otherwise
  // hang on the last read.
  if (pipe2(wake_pipe_, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  int bound = 0;
  listen_fd_ = listen_on_loopback(port_, &bound);
  if (listen_fd_ < 0) return false;
  // Keeping the bound port makes a later start() ask for the same one, where the first asked with
  // 0.
  port_ = bound;
  thread_ = std::thread([this] { serve(); });
  return true;
}

void ClusterStandIn::stop() {
  if (stop_pipe_[1] >= 0) {
    // Nobody reads this byte, so the pipe stays readable and ends both loops: first
    // serve_client(), then serve().
    char b = 1;
    (void)!write(stop_pipe_[1], &b, 1);
  }
  // The thread must be gone before the descriptors it polls are closed. Setting them to -1
  // afterwards lets the destructor call stop() a second time.
  if (thread_.joinable()) thread_.join();
  for (int* fd : {&listen_fd_, &stop_pipe_[0], &stop_pipe_[1], &wake_pipe_[0], &wake_pipe_[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

void ClusterStandIn::send(const std::string& bytes, int delay_ms) {
  std::lock_guard<std::mutex> l(m_);
  queue_.push_back(Chunk{bytes, delay_ms, false});
  cv_.notify_all();
  // The chunk is queued before the byte is written, so a woken thread finds it. A failed write to
  // a full pipe does no harm, as the pipe is readable already.
  char b = 1;
  (void)!write(wake_pipe_[1], &b, 1);
}

void ClusterStandIn::send_fixture(const std::vector<FixtureLine>& lines) {
  std::string all;
  for (const FixtureLine& f : lines) all += f.text + "\r\n";
  send(all);
}

void ClusterStandIn::hang_up() {
  std::lock_guard<std::mutex> l(m_);
  // Taken in its turn like any chunk, so those queued earlier go out first.
  queue_.push_back(Chunk{"", 0, true});
  char b = 1;
  (void)!write(wake_pipe_[1], &b, 1);
}

Clock::time_point ClusterStandIn::last_sent_at() const {
  std::lock_guard<std::mutex> l(m_);
  return last_sent_at_;
}

std::string ClusterStandIn::received() const {
  std::lock_guard<std::mutex> l(m_);
  return received_;
}

bool ClusterStandIn::wait_received(const std::string& text, int timeout_ms) const {
  std::unique_lock<std::mutex> l(m_);
  // The record is never cleared, so text from an earlier connection also satisfies this at once.
  return cv_.wait_for(l, std::chrono::milliseconds(timeout_ms),
                      [&] { return received_.find(text) != std::string::npos; });
}

bool ClusterStandIn::wait_sent(int timeout_ms) const {
  std::unique_lock<std::mutex> l(m_);
  // Looks at sending_ too, since a chunk leaves the queue before its bytes are sent. With no
  // client connected, a queued chunk keeps this waiting until the time-out.
  return cv_.wait_for(l, std::chrono::milliseconds(timeout_ms), [&] { return queue_.empty() && !sending_; });
}

void ClusterStandIn::serve() {
  for (;;) {
    struct pollfd p[2] = {{stop_pipe_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
    if (poll(p, 2, -1) < 0) continue;
    if (p[0].revents) return;
    int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Counted before the greeting is looked at, so connections closed at once count as well.
    ++connections_;
    if (greeting_ != kHangUp) serve_client(fd);
    close(fd);
  }
}

void ClusterStandIn::serve_client(int fd) {
  bool welcomed = greeting_ != kLogin;
  if (greeting_ == kLogin) {
    // WILL ECHO, DO NAWS, a subnegotiation, then the prompt without a line end.
    send_all(fd, std::string("\xFF\xFB\x01\xFF\xFD\x1F\xFF\xFA\x18\x01\xFF\xF0", 12) +
                     "\r\nWelcome to the JA7CL-2 DX cluster\r\n\r\nlogin: ");
  }
  // This client's bytes alone, unlike received_, so the call sign comes from this connection even
  // when it arrives in pieces.
  std::string got;
  // Delays run from the last chunk sent, or from here for the first, not from the call of send():
  // a chunk with a delay of 500 queued two seconds after the last one goes at once.
  Clock::time_point last_sent = Clock::now();
  for (;;) {
    int wait = 200;
    {
      std::lock_guard<std::mutex> l(m_);
      if (!queue_.empty()) {
        auto due = last_sent + std::chrono::milliseconds(queue_.front().delay_ms);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
        // A chunk due in 120 ms gives 120, one due in 500 gives 200 and another round, and an
        // overdue one gives 0.
        wait = ms < 0 ? 0 : ms < 200 ? static_cast<int>(ms) : 200;
      }
    }
    struct pollfd p[3] = {{stop_pipe_[0], POLLIN, 0}, {fd, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
    poll(p, 3, wait);
    if (p[0].revents) return;
    if (p[2].revents) {
      char b[64];
      while (read(wake_pipe_[0], b, sizeof b) > 0) {
      }
    }
    if (p[1].revents) {
      char buf[4096];
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      {
        std::lock_guard<std::mutex> l(m_);
        received_.append(buf, static_cast<size_t>(n));
        cv_.notify_all();
      }
      got.append(buf, static_cast<size_t>(n));
      if (!welcomed && got.find('\n') != std::string::npos) {
        welcomed = true;
        std::string call = got.substr(0, got.find_first_of("\r\n"));
        send_all(fd, "\a\x1B[1;32mHello " + call + ", this is JA7CL-2 in Sendai\x1B[0m\r\n" +
                         "Cluster: 12 nodes, 40 local / 300 total users  Max users 512\r\n" + call +
                         " de JA7CL-2  4-Jan-2027 0300Z dxspider >\r\n");
      }
    }
    Chunk c;
    {
      std::lock_guard<std::mutex> l(m_);
      // Queued chunks do not wait for the login; a test that needs that order must first wait for
      // the client's bytes.
      if (queue_.empty() || Clock::now() < last_sent + std::chrono::milliseconds(queue_.front().delay_ms)) continue;
      c = std::move(queue_.front());
      queue_.pop_front();
      // Set under the same lock as the removal, so wait_sent() cannot see an empty queue while
      // bytes are still going out. The sending itself runs unlocked, so a slow client does not
      // block the test's calls.
      sending_ = true;
    }
    bool ok = c.hang_up ? false : send_all(fd, c.bytes);
    last_sent = Clock::now();
    {
      std::lock_guard<std::mutex> l(m_);
      sending_ = false;
      last_sent_at_ = last_sent;
      cv_.notify_all();
    }
    // A hang-up or a failed send ends the connection only after the state is updated, so
    // wait_sent() is not left waiting; chunks still queued go to the next client.
    if (!ok) return;
  }
}
