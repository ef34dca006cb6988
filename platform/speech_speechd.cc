// speech-dispatcher through libspeechd: one connection for the run, language
// ja, every text as an SPD_MESSAGE so that texts queue and are spoken in the
// order they were handed over (SPD_TEXT ones would interrupt each other).
#include <libspeechd.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/speech_backend.h"

namespace {
SPDConnection* g_conn = nullptr;

// A write to a server that has gone must not end the program with SIGPIPE:
// the signal is held off around each call into the library.
class NoSigpipe {
 public:
  NoSigpipe() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set_, &old_);
  }
  ~NoSigpipe() {
    timespec zero = {0, 0};
    while (sigtimedwait(&set_, nullptr, &zero) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t set_, old_;
};

// The server went away: speech is off for the rest of the run, said once.
void lost() {
  if (g_conn) {
    NoSigpipe guard;
    spd_close(g_conn);
  }
  g_conn = nullptr;
  static const char msg[] = "zaro: the speech server went away; speech is off";
  if (con_active()) con_show(1, 25, msg);
  if (!con_active() || !isatty(STDERR_FILENO)) std::fprintf(stderr, "%s\n", msg);
}

bool open_speechd() {
  // SPEECHD_ADDRESS names the server when set (libspeechd reads it); only the
  // user's own default server may be started on demand.
  const char* env = std::getenv("SPEECHD_ADDRESS");
  bool autospawn = !(env && *env);
  char* err = nullptr;
  SPDConnectionAddress* addr = spd_get_default_address(&err);
  if (!addr) {
    std::free(err);
    return false;
  }
  err = nullptr;
  // No socket where one is named and none may be started: nothing to reach
  // (and the library is not asked, whose failed open leaks a little).
  struct stat st;
  if (!autospawn && addr->method == SPD_METHOD_UNIX_SOCKET &&
      (!addr->unix_socket_name || stat(addr->unix_socket_name, &st) != 0 || !S_ISSOCK(st.st_mode))) {
    SPDConnectionAddress__free(addr);
    return false;
  }
  NoSigpipe guard;
  g_conn = spd_open2("zaro", "main", nullptr, SPD_MODE_THREADED, addr, autospawn ? 1 : 0, &err);
  SPDConnectionAddress__free(addr);
  std::free(err);
  if (!g_conn) return false;
  if (spd_set_language(g_conn, "ja") != 0 || spd_set_data_mode(g_conn, SPD_DATA_TEXT) != 0) {
    spd_close(g_conn);
    g_conn = nullptr;
    return false;
  }
  return true;
}

void close_speechd() {
  if (!g_conn) return;
  NoSigpipe guard;
  spd_close(g_conn);
  g_conn = nullptr;
}

void say_speechd(const char* utf8) {
  if (!g_conn || !utf8 || !*utf8) return;
  int rc;
  {
    NoSigpipe guard;
    rc = spd_say(g_conn, SPD_MESSAGE, utf8);
  }
  if (rc < 0) lost();
}

// The two settings are the server's rate and pitch (-100 .. 100).
void set_speechd(int rate, int pitch) {
  if (!g_conn) return;
  NoSigpipe guard;
  if (rate >= -100 && rate <= 100) spd_set_voice_rate(g_conn, rate);
  if (pitch >= -100 && pitch <= 100) spd_set_voice_pitch(g_conn, pitch);
}

void get_speechd(int* rate, int* pitch) {
  *rate = 0;
  *pitch = 0;
  if (!g_conn) return;
  NoSigpipe guard;
  int r = spd_get_voice_rate(g_conn);
  int p = spd_get_voice_pitch(g_conn);
  if (r >= -100 && r <= 100) *rate = r;
  if (p >= -100 && p <= 100) *pitch = p;
}

const SpeechBackend kSpeechd = {"speechd", open_speechd, close_speechd, say_speechd, set_speechd,
                                get_speechd};
}  // namespace

const SpeechBackend* speech_backend_speechd() { return &kSpeechd; }
