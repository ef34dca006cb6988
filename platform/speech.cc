#include "platform/speech.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/cp932.h"
#include "platform/speech_backend.h"
#include "platform/trace.h"

#ifndef ZARO_HAVE_SPEECHD
const SpeechBackend* speech_backend_speechd() { return nullptr; }
#endif
#ifndef ZARO_HAVE_ESPEAK
const SpeechBackend* speech_backend_espeak() { return nullptr; }
bool speech_reading(const char*, std::string&) { return false; }
#endif

namespace {
const SpeechBackend* g_backend = nullptr;
bool g_started = false;
int g_p1 = 0, g_p2 = 0;  // kept here when the backend has no settings of its own

bool try_open(const SpeechBackend* b) {
  if (b && b->open()) {
    g_backend = b;
    return true;
  }
  return false;
}
}  // namespace

void speech_start() {
  if (g_started) return;
  g_started = true;
  trace_open();
  const char* want = std::getenv("ZARO_SPEECH");
  std::string w = want && *want ? want : "auto";
  if (w == "none") return;
  if (w == "speechd") {
    try_open(speech_backend_speechd());
  } else if (w == "espeak") {
    try_open(speech_backend_espeak());
  } else {
    if (!try_open(speech_backend_speechd())) try_open(speech_backend_espeak());
  }
  if (!g_backend) std::fprintf(stderr, "zaro: no speech server or voice found, speech is off\n");
}

void speech_end() {
  if (g_backend) g_backend->close();
  g_backend = nullptr;
  trace_close();
  g_started = false;
}

bool speech_present() { return g_backend != nullptr; }

void speech_get_settings(int* p1, int* p2) {
  if (g_backend && g_backend->get_settings) {
    g_backend->get_settings(p1, p2);
  } else {
    *p1 = g_p1;
    *p2 = g_p2;
  }
}

void speech_set_settings(int p1, int p2) {
  g_p1 = p1;
  g_p2 = p2;
  if (g_backend && g_backend->set_settings) g_backend->set_settings(p1, p2);
}

void speak(const char* text) {
  trace_speak(text);
  if (!g_backend) return;
  std::string u = cp932_to_utf8(text);
  // A line break inside one message can stall a speech module: say blanks.
  for (char& c : u) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  g_backend->say(u.c_str());
}

void speakf(const char* fmt, ...) {
  // Held whole: a file name in the text may be of any length.
  va_list ap;
  va_start(ap, fmt);
  std::string text = vformat(fmt, ap);
  va_end(ap);
  speak(text.c_str());
}
