// The speech worker thread. Only here is a backend opened, spoken to,
// cancelled and given up; every call into one is bounded in time (a reply
// from speech-dispatcher: 2 s), so the program, which only queues, never
// waits. A failed backend is replaced by the next (auto: speech-dispatcher,
// then espeak-ng, then none); the new one says so and says the last text
// again; the preferred one is tried again every 10 s. The user's own
// speech-dispatcher (no SPEECHD_ADDRESS) that is not running is started,
// at the first try and at every later one, before it is given up.
#include "platform/speech_worker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "common/cp932.h"
#include "platform/speech_output.h"
#include "platform/speech_readings.h"
#include "platform/spoken_form.h"
#include "platform/texts.h"
#include "platform/trace.h"

extern char** environ;

namespace {

using platform_text::kBackToEspeak;
using platform_text::kBackToServer;
using platform_text::kToEspeak;

const char kLostLine[] = "zaro: the speech server went away; speech is off";
const char kNoneLine[] = "zaro: no speech server or voice found, speech is off";

long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

void note(const std::string& s) { std::fprintf(stderr, "zaro: speech: %s\n", s.c_str()); }

// No server listens at the user's own socket: there is no socket file, or
// one is left behind by a server that ended (speech-dispatcher ends a few
// seconds after its last client leaves and does not remove its socket).
// `speech-dispatcher --spawn` starts one in both cases and replaces the
// file; any other failure (a server that is there but does not answer, a
// socket this user may not use) is not mended by starting another.
bool no_server_at(int connect_errno) { return connect_errno == ENOENT || connect_errno == ECONNREFUSED; }

// The user's own server, started as speech-dispatcher starts itself
// (`speech-dispatcher --spawn`), waited for at most 3 s.
void spawn_speechd() {
  pid_t pid;
  const char* argv[] = {"speech-dispatcher", "--spawn", nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, 2, 1);
  // The server gets the signals this thread holds off (SIGTERM among them).
  posix_spawnattr_t at;
  posix_spawnattr_init(&at);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&at, &none);
  posix_spawnattr_setsigdefault(&at, &all);
  posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  int rc = posix_spawnp(&pid, "speech-dispatcher", &fa, &at, const_cast<char**>(argv), environ);
  posix_spawnattr_destroy(&at);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    // Tried again at every retry: said in the log once.
    static std::atomic<bool> said{false};
    if (!said.exchange(true)) note("speech-dispatcher could not be started");
    return;
  }
  int status;
  for (int i = 0; i < 300; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

class Worker {
 public:
  Worker(SpeechShared* s, SpeechWorkerConfig cfg, int wake_r) : s_(s), cfg_(std::move(cfg)), wake_r_(wake_r) {}

  void run() {
    for (const std::string& n : cfg_.notes) note(n);
    if (cfg_.readings) {
      std::string why;
      // Loaded now, on this thread, so that the first text is not held up;
      // without MeCab speech goes on without readings, said here once.
      if (!readings_available(&why) && !why.empty()) note(why);
    }
    open_first();
    for (;;) {
      long wait = -1;
      if (retry_at_ > 0) wait = retry_at_ - now_ms() < 0 ? 0 : retry_at_ - now_ms();
      pollfd p[2] = {{wake_r_, POLLIN, 0}, {out_ ? out_->watch_fd() : -1, POLLIN, 0}};
      int r = poll(p, 2, static_cast<int>(wait));
      if (r > 0 && (p[0].revents & POLLIN)) {
        char buf[256];
        while (read(wake_r_, buf, sizeof buf) > 0) {
        }
      }
      if (r > 0 && p[1].fd >= 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
        // Nothing is expected from the server between requests: a close,
        // or bytes that answer nothing.
        fail(p[1].revents & POLLIN ? "the server sent what was not asked for, or closed" : "the server closed");
      }
      for (;;) {
        SpeechJob job;
        {
          std::lock_guard<std::mutex> lock(s_->mu);
          if (s_->jobs.empty()) break;
          job = std::move(s_->jobs.front());
          s_->jobs.pop_front();
        }
        if (job.kind == SpeechJob::kQuit) {
          if (out_) out_->finish(1500);
          out_.reset();
          std::lock_guard<std::mutex> lock(s_->mu);
          s_->done = true;
          s_->present = false;
          s_->done_cv.notify_all();
          return;
        }
        handle(job);
      }
      if (retry_at_ > 0 && now_ms() >= retry_at_) retry();
    }
  }

 private:
  std::unique_ptr<SpeechOutput> make(const char* which, std::string* err, bool marked = true) {
    if (std::string(which) == "espeak") {
#ifdef ZARO_HAVE_ESPEAK
      return make_espeak_output();
#else
      *err = "espeak-ng support was not built in";
      return nullptr;
#endif
    }
    std::string path;
    bool own = false;
    if (!speechd_socket_path(std::getenv("SPEECHD_ADDRESS"), &path, &own, err)) return nullptr;
    own_server_ = own;
    return make_ssip_output(path, cfg_.reply_ms, marked);
  }

  void spawn_own_server() {
    spawned_ = true;
    spawn_speechd();
  }

  bool try_open(const char* which, bool quiet) {
    std::string err;
    std::unique_ptr<SpeechOutput> o = make(which, &err);
    bool opened = o && o->open(&err);
    reached_ = o && o->reached();
    if (o && !opened) {
      if (std::string(which) == "speechd" && own_server_ && !spawned_ && no_server_at(o->connect_error())) {
        // Said in the log: the operator who hears espeak-ng, or nothing, can
        // see there why the server was not used.
        note("speechd: " + err + ": starting speech-dispatcher");
        spawn_own_server();
        if (!o->open(&err)) {
          reached_ = o->reached();
          o.reset();
        }
      } else {
        o.reset();
      }
    }
    if (!o) {
      if (!quiet) note(std::string(which) + ": " + err);
      return false;
    }
    out_ = std::move(o);
    int p1, p2;
    std::lock_guard<std::mutex> lock(s_->mu);
    s_->present = true;
    if (!s_->settings_known && out_->get_settings(&p1, &p2)) {
      s_->settings_known = true;
      s_->p1 = p1;
      s_->p2 = p2;
    }
    return true;
  }

  const char* preferred() const { return cfg_.choice == SpeechChoice::kEspeak ? "espeak" : "speechd"; }

  // A server that was reached but failed is a change the operator hears
  // of; no server at all is not (espeak-ng is then simply the voice).
  void open_first() {
    if (try_open(preferred(), false)) return;
    bool reached = reached_;
    if (cfg_.choice == SpeechChoice::kAuto && try_open("espeak", false)) {
      retry_at_ = now_ms() + cfg_.retry_ms;
      if (reached) announce_with_last(kToEspeak);
      return;
    }
    off(reached ? kLostLine : kNoneLine);
  }

  void off(const char* line) {
    retry_at_ = now_ms() + cfg_.retry_ms;
    std::lock_guard<std::mutex> lock(s_->mu);
    s_->present = false;
    for (auto it = s_->jobs.begin(); it != s_->jobs.end();) it = it->kind == SpeechJob::kSay ? s_->jobs.erase(it) : it + 1;
    if (!said_off_) s_->notices.push_back(line);
    said_off_ = true;
  }

  // The backend failed: the next one takes over and says so, then the last
  // text handed over is said again.
  void fail(const std::string& why) {
    if (!out_) return;
    std::string was = out_->name();
    note(was + ": " + why);
    out_.reset();
    {
      std::lock_guard<std::mutex> lock(s_->mu);
      s_->present = false;
      for (auto it = s_->jobs.begin(); it != s_->jobs.end();)
        it = it->kind == SpeechJob::kSay ? s_->jobs.erase(it) : it + 1;
    }
    if (cfg_.choice == SpeechChoice::kAuto && was == "speechd" && try_open("espeak", false)) {
      retry_at_ = now_ms() + cfg_.retry_ms;
      announce_with_last(kToEspeak);
      return;
    }
    off(was == "speechd" ? kLostLine : kNoneLine);
  }

  // A text of the worker's own: traced as handed over, then said.
  bool announce(const char* cp932) {
    std::string voice = spoken_form(SpokenKind::kText, cp932);
    if (trace_active()) trace_line(trace_speak_lines(cp932, voice).c_str());
    return say(voice);
  }

  // The change of voice, and the last text handed over before it, said again
  // (traced together, and read and traced under the queue's lock, as the
  // program traces and queues each text: no line of the program comes
  // between, and none traced before is missed).
  void announce_with_last(const char* cp932) {
    std::string last, last_voice;
    std::string voice = spoken_form(SpokenKind::kText, cp932);
    {
      std::lock_guard<std::mutex> lock(s_->mu);
      last = s_->last_text;
      last_voice = s_->last_voice;
      if (last.empty()) {
        if (trace_active()) trace_line(trace_speak_lines(cp932, voice).c_str());
      } else {
        trace_line((trace_speak_lines(cp932, voice) + "\n" + trace_speak_lines(last, last_voice)).c_str());
      }
    }
    if (say(voice) && !last.empty()) say(last_voice);
  }

  bool say(const std::string& cp932) {
    if (!out_) return false;
    std::string u = cp932_to_utf8(cp932);
    // A line break inside one message can stall a speech module: say blanks.
    for (char& c : u)
      if (c == '\n' || c == '\r') c = ' ';
    if (cfg_.readings) {
      std::string why;
      u = with_readings(u, &why);
    }
    if (std::string(out_->name()) == "espeak") u = widen_kana(u);
    std::string err;
    if (out_->say(u, &err)) return true;
    fail(err);
    return false;
  }

  void handle(const SpeechJob& job) {
    switch (job.kind) {
      case SpeechJob::kSay:
        say(job.voice);
        break;
      case SpeechJob::kCancel:
        if (out_) {
          std::string err;
          if (!out_->cancel(&err)) fail(err);
        }
        break;
      case SpeechJob::kSettings:
        if (out_) out_->set_settings(job.p1, job.p2);
        break;
      case SpeechJob::kQuit:
        break;
    }
  }

  // The preferred backend again; on success it takes over and says so. A
  // server is tried on a thread of its own, so that the voice in use goes on
  // speaking while a server that does not answer takes its 2 s.
  void retry() {
    retry_at_ = now_ms() + cfg_.retry_ms;
    if (out_ && std::string(out_->name()) == preferred()) {
      retry_at_ = 0;
      return;
    }
    if (std::string(preferred()) != "speechd") {
      // espeak-ng's audio library writes its complaints to the log at every
      // try: the tries of a voice without a sound card come ever less often
      // (10 s, 20 s, ... up to 5 min).
      espeak_wait_ = espeak_wait_ ? std::min(espeak_wait_ * 2, 300000L) : cfg_.retry_ms;
      retry_at_ = now_ms() + espeak_wait_;
      std::unique_ptr<SpeechOutput> kept = std::move(out_);
      if (!try_open(preferred(), true)) {
        out_ = std::move(kept);
        return;
      }
      espeak_wait_ = 0;
      took_over();
      return;
    }
    if (!probe_) {
      std::string err;
      std::unique_ptr<SpeechOutput> o = make("speechd", &err, false);
      if (!o) return;
      probe_ = std::make_shared<Probe>();
      // The user's own server that has gone (killed, or crashed, its socket
      // left behind) is started again here too, off the worker's thread.
      const bool own = own_server_;
      std::thread([p = probe_, o = std::move(o), own]() mutable {
        std::string e;
        bool ok = o->open(&e);
        if (!ok && own && no_server_at(o->connect_error())) {
          spawn_speechd();
          ok = o->open(&e);
        }
        std::lock_guard<std::mutex> lock(p->mu);
        if (ok) p->out = std::move(o);
        p->done = true;
      }).detach();
      retry_at_ = now_ms() + 50;
      return;
    }
    std::unique_ptr<SpeechOutput> got;
    {
      std::lock_guard<std::mutex> lock(probe_->mu);
      if (!probe_->done) {
        retry_at_ = now_ms() + 50;
        return;
      }
      got = std::move(probe_->out);
    }
    probe_.reset();
    if (!got) return;
    got->set_marked(true);
    out_ = std::move(got);
    {
      std::lock_guard<std::mutex> lock(s_->mu);
      s_->present = true;
    }
    took_over();
  }

  void took_over() {
    retry_at_ = 0;
    said_off_ = false;
    note(std::string(preferred()) + ": answers again");
    announce(cfg_.choice == SpeechChoice::kEspeak ? kBackToEspeak : kBackToServer);
  }

  struct Probe {
    std::mutex mu;
    bool done = false;
    std::unique_ptr<SpeechOutput> out;
  };
  std::shared_ptr<Probe> probe_;
  long espeak_wait_ = 0;

  SpeechShared* s_;
  SpeechWorkerConfig cfg_;
  int wake_r_;
  std::unique_ptr<SpeechOutput> out_;
  long retry_at_ = 0;
  bool said_off_ = false;
  bool own_server_ = false, spawned_ = false;
  bool reached_ = false;  // the last speech-dispatcher that failed was connected to
};

}  // namespace

SpeechShared::~SpeechShared() {
  if (wake_w >= 0) close(wake_w);
  if (wake_r >= 0) close(wake_r);
}

bool speech_worker_start(std::shared_ptr<SpeechShared> shared, const SpeechWorkerConfig& cfg) {
  int p[2];
  if (pipe2(p, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  shared->wake_w = p[1];
  shared->wake_r = p[0];
  // The thread takes no signals meant for the program (SIGINT, SIGWINCH...).
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    std::thread t([shared, cfg] {
      Worker w(shared.get(), cfg, shared->wake_r);
      w.run();
    });
    t.detach();
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return false;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return true;
}
