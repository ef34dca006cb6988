// The speech server's replies: any bytes, as a server on a Unix socket sends
// them at once before it stops sending, read by zaro's SSIP client through
// its setting up, a text and a cut-off. Whatever they are, the client takes
// no more than its bound of one reply, never waits past a reply's time, and
// a failure's reason (a line of the run's log) holds no control byte.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "common/text_clean.h"
#include "platform/speech_output.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Round round;
  const char* path = "s.sock";
  unlink(path);
  int l = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path);
  fuzz::require(l >= 0 && bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(l, 1) == 0,
                "the stand-in server listens");
  // The server: the bytes at once, then it reads what comes until the client goes.
  std::thread server([&] {
    int c = accept(l, nullptr, nullptr);
    if (c < 0) return;
    for (size_t off = 0; off < size;) {
      ssize_t n = send(c, data + off, size - off, MSG_NOSIGNAL);
      if (n <= 0) break;
      off += static_cast<size_t>(n);
    }
    shutdown(c, SHUT_WR);
    char buf[4096];
    while (read(c, buf, sizeof buf) > 0) {
    }
    close(c);
  });
  constexpr int kReplyMs = 300;
  const auto t0 = std::chrono::steady_clock::now();
  {
    std::unique_ptr<SpeechOutput> out = make_ssip_output(path, kReplyMs, false);
    std::string err;
    if (out->open(&err)) {
      int rate = 0, pitch = 0;
      if (out->get_settings(&rate, &pitch)) {
        fuzz::require(rate >= -100 && rate <= 100 && pitch >= -100 && pitch <= 100, "settings from -100 to 100");
      }
      if (out->say("\xEF\xBD\xB1", &err)) out->cancel(&err);
    } else {
      fuzz::require(!err.empty(), "a failed server says why");
    }
    fuzz::require(!text_has_controls(err), "the reason holds no control byte");
    out->finish(kReplyMs);
  }
  // (the requests after the setting up each wait a reply's time at most)
  fuzz::require(std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(12 * kReplyMs + 2000),
                "no wait past the replies' times");
  server.join();
  close(l);
  unlink(path);
  return 0;
}
