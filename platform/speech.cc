// The program's side of speech: texts are traced, kept for F9 and queued for
// the worker (speech_worker.cc), which alone talks to a backend. Nothing
// here waits on the worker except speech_end, for at most two seconds.
#include "platform/speech.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "platform/pc98_keys.h"
#include "platform/speech_output.h"
#include "platform/speech_readings.h"
#include "platform/speech_worker.h"
#include "platform/spoken_form.h"
#include "platform/trace.h"

namespace {
bool g_started = false;
// Shared with the worker: a worker still busy at the end keeps its record
// while the program ends without waiting for it.
std::shared_ptr<SpeechShared> g_shared;
bool g_interrupt = true;
int g_p1 = 0, g_p2 = 0;  // kept here when no backend has settings

// F9: the texts of the answer to the last key but F9.
struct Said {
  SpokenKind kind;
  std::string text;
};
std::vector<Said> g_answer;
bool g_repeating = false;  // the answer to F9 is not an answer to repeat
const char* g_prompt = nullptr;
const char* g_typed = nullptr;
SpokenKind g_typed_kind = SpokenKind::kText;
bool g_echo = true;  // ZARO_ECHO

void wake() {
  if (g_shared && g_shared->wake_w >= 0) {
    char b = 1;
    (void)!write(g_shared->wake_w, &b, 1);
  }
}

// With the queue's lock held.
void push_locked(SpeechJob job) {
  // A queue that never drains (a backend that takes texts slower than
  // they come) keeps its newest texts.
  if (g_shared->jobs.size() > 500) g_shared->jobs.pop_front();
  if (job.kind == SpeechJob::kSay && !job.echo) {
    g_shared->last_text = job.text;
    g_shared->last_voice = job.voice;
  }
  g_shared->jobs.push_back(std::move(job));
}

void push(SpeechJob job) {
  if (!g_shared) return;
  {
    std::lock_guard<std::mutex> lock(g_shared->mu);
    push_locked(std::move(job));
  }
  wake();
}

// A text traced and queued in one step under the queue's lock: the worker
// reads the last text and traces a change of voice under the same lock, so
// the text it says again is always the last one traced before that change.
// This is the one place where every text becomes its spoken form: the trace
// has the text ("speak", or "echo" for what is typed said back) and, where
// it differs, what the voice is given ("voice"); the worker, and so every
// backend, gets only the spoken form.
void hand_over(SpokenKind kind, const char* text, bool echo = false) {
  std::string voice = spoken_form(kind, text);
  if (!g_shared) {
    if (trace_active()) trace_line(trace_speak_lines(text, voice, echo).c_str());
    return;
  }
  {
    std::lock_guard<std::mutex> lock(g_shared->mu);
    if (trace_active()) trace_line(trace_speak_lines(text, voice, echo).c_str());
    push_locked(SpeechJob{SpeechJob::kSay, text, 0, 0, std::move(voice), echo});
  }
  wake();
}

bool on_off_of(const char* name, const char* value, bool dflt, std::vector<std::string>* notes) {
  std::string v = value ? value : "";
  if (v.empty()) return dflt;
  if (v == "on") return true;
  if (v == "off") return false;
  notes->push_back(std::string(name) + "=" + v.substr(0, 40) + " is not on or off: " + (dflt ? "on" : "off") +
                   " is used");
  return dflt;
}
}  // namespace

void speech_start() {
  if (g_started) return;
  g_started = true;
  trace_open();
  SpeechWorkerConfig cfg;
  g_interrupt = on_off_of("ZARO_INTERRUPT", std::getenv("ZARO_INTERRUPT"), true, &cfg.notes);
  g_echo = on_off_of("ZARO_ECHO", std::getenv("ZARO_ECHO"), true, &cfg.notes);
  std::string n;
  ReadingsMode rm = readings_mode_of(std::getenv("ZARO_READINGS"), &n);
  if (!n.empty()) cfg.notes.push_back(n);
  cfg.readings = rm != ReadingsMode::kOff;
  const char* want = std::getenv("ZARO_SPEECH");
  std::string w = want && *want ? want : "auto";
  if (w == "none") {
    for (const std::string& s : cfg.notes) std::fprintf(stderr, "zaro: speech: %s\n", s.c_str());
    return;
  }
  if (w == "speechd") {
    cfg.choice = SpeechChoice::kSpeechd;
  } else if (w == "espeak") {
    cfg.choice = SpeechChoice::kEspeak;
  } else if (w != "auto") {
    cfg.notes.push_back("ZARO_SPEECH=" + w.substr(0, 40) + " is not auto, speechd, espeak or none: auto is used");
  }
  g_shared = std::make_shared<SpeechShared>();
  if (!speech_worker_start(g_shared, cfg)) {
    std::fprintf(stderr, "zaro: speech: no worker thread, speech is off\n");
    g_shared.reset();
  }
}

void speech_end() {
  if (g_shared) {
    push(SpeechJob{SpeechJob::kQuit, "", 0, 0, ""});
    std::unique_lock<std::mutex> lock(g_shared->mu);
    // Up to 2 s for the last texts to be handed over, but not for a server
    // that has not answered one request within 200 ms: a server that
    // answers at all does so in a few ms.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    while (!g_shared->done && std::chrono::steady_clock::now() < end) {
      g_shared->done_cv.wait_for(lock, std::chrono::milliseconds(10));
      timespec t;
      clock_gettime(CLOCK_MONOTONIC, &t);
      long since = ssip_waiting_since_ms();
      if (since != 0 && t.tv_sec * 1000L + t.tv_nsec / 1000000L - since > 200) break;
    }
    // Notices that no screen took: the log has them.
    for (const std::string& l : g_shared->notices) std::fprintf(stderr, "%s\n", l.c_str());
    g_shared->notices.clear();
  }
  g_shared.reset();
  trace_close();
  g_started = false;
  g_answer.clear();
  g_repeating = false;
}

bool speech_present() {
  if (!g_shared) return false;
  std::lock_guard<std::mutex> lock(g_shared->mu);
  return g_shared->present;
}

void speech_get_settings(int* p1, int* p2) {
  *p1 = g_p1;
  *p2 = g_p2;
  if (!g_shared) return;
  std::lock_guard<std::mutex> lock(g_shared->mu);
  if (g_shared->settings_known) {
    *p1 = g_shared->p1;
    *p2 = g_shared->p2;
  }
}

void speech_set_settings(int p1, int p2) {
  g_p1 = p1;
  g_p2 = p2;
  push(SpeechJob{SpeechJob::kSettings, "", p1, p2, ""});
}

void speak(const char* text) { speak_as(SpokenKind::kText, text); }

void speak_as(SpokenKind kind, const char* text) {
  if (!text) return;
  if (!g_repeating) g_answer.push_back({kind, text});
  hand_over(kind, text);
}

void speak_aside(const char* text) {
  if (!text) return;
  hand_over(SpokenKind::kText, text);
}

void speech_echo(SpokenKind kind, const char* text) {
  if (!g_echo || !text || !*text) return;
  hand_over(kind, text, true);
}

void speak_aside_as(SpokenKind kind, const char* text) {
  if (!text) return;
  hand_over(kind, text);
}

void speakf(const char* fmt, ...) {
  // Held whole: a file name in the text may be of any length.
  va_list ap;
  va_start(ap, fmt);
  std::string text = vformat(fmt, ap);
  va_end(ap);
  speak(text.c_str());
}

// What waits is dropped; what is being said is cancelled by the worker
// (when a backend is there to cancel it).
static void cut_off() {
  bool cancel;
  {
    std::lock_guard<std::mutex> lock(g_shared->mu);
    for (auto it = g_shared->jobs.begin(); it != g_shared->jobs.end();)
      it = it->kind == SpeechJob::kSay ? g_shared->jobs.erase(it) : it + 1;
    cancel = g_shared->present;
    if (cancel) g_shared->jobs.push_back(SpeechJob{SpeechJob::kCancel, "", 0, 0, ""});
  }
  if (cancel) wake();
}

void speech_key(uint16_t code) {
  if (g_interrupt && g_shared) cut_off();
  if (code != key::kF9) {
    g_answer.clear();
    g_repeating = false;
    return;
  }
  g_repeating = true;
  if (!g_prompt) return;
  if (g_typed && *g_typed) {
    speak_as(g_typed_kind, g_typed);
  } else {
    speak(g_prompt);
  }
}

void speech_repeat() {
  std::vector<Said> again = g_answer;
  bool was = g_repeating;
  g_repeating = true;
  for (const Said& t : again) speak_as(t.kind, t.text.c_str());
  g_repeating = was;
}

void speech_typing(const char* prompt, const char* typed, SpokenKind kind) {
  g_prompt = prompt;
  g_typed = typed;
  g_typed_kind = kind;
}

bool speech_typing_now() { return g_prompt != nullptr; }

bool speech_take_notice(std::string* line) {
  if (!g_shared) return false;
  std::lock_guard<std::mutex> lock(g_shared->mu);
  if (g_shared->notices.empty()) return false;
  *line = g_shared->notices.front();
  g_shared->notices.erase(g_shared->notices.begin());
  return true;
}
