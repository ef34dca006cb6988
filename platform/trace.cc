/*
 * Appends events to the file named in the environment, one writer at a time under a mutex. Texts
 * are converted and escaped first, outside the lock, and then handed to trace_line, which does all
 * the writing. An atomic flag lets the speak and echo calls skip that conversion when no trace is
 * open.
 */
#include "platform/trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <atomic>
#include <mutex>

#include "common/cp932.h"

namespace {
FILE* g_trace = nullptr;
// The speech worker writes its own announcements: one line at a time.
std::mutex g_mu;
std::atomic<bool> g_any{false};  // a trace is open (read without the lock)
}

void trace_open() {
  std::lock_guard<std::mutex> lock(g_mu);
  if (g_trace) return;
  const char* name = std::getenv("ZARO_TRACE");
  if (name && *name) g_trace = std::fopen(name, "ab");
  g_any = g_trace != nullptr;
}

void trace_close() {
  std::lock_guard<std::mutex> lock(g_mu);
  if (g_trace) std::fclose(g_trace);
  g_trace = nullptr;
  g_any = false;
}

bool trace_active() { return g_any; }

void trace_line(const char* utf8_line) {
  std::lock_guard<std::mutex> lock(g_mu);
  // Looked at again under the lock, since the trace may be closed after a caller has read g_any.
  if (!g_trace) return;
  std::fputs(utf8_line, g_trace);
  std::fputc('\n', g_trace);
  std::fflush(g_trace);
}

namespace {
// "WORD TEXT", the CP932 text in UTF-8 with its control bytes escaped.
std::string text_line(const char* word, const char* cp932) {
  std::string u = cp932_to_utf8(cp932);
  std::string line = word;
  line.push_back(' ');
  // Unsigned, so that UTF-8 bytes from 0x80 up compare above 0x20 and pass unchanged. A line feed
  // becomes \x0A, which keeps the text on one line.
  for (unsigned char c : u) {
    if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      line += hex;
    } else if (c == '\\') {
      // Doubled, so that a backslash in the text cannot be taken for the start of an escape.
      line += "\\\\";
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  return line;
}
}  // namespace

void trace_speak(const char* cp932) {
  if (!g_any) return;
  trace_line(text_line("speak", cp932).c_str());
}

std::string trace_speak_line(const char* cp932) { return text_line("speak", cp932); }
std::string trace_voice_line(const char* cp932) { return text_line("voice", cp932); }

std::string trace_speak_lines(const std::string& shown, const std::string& voice, bool echo) {
  std::string l = text_line(echo ? "echo" : "speak", shown.c_str());
  if (voice != shown) l += "\n" + trace_voice_line(voice.c_str());
  return l;
}

void trace_echo(const char* cp932) {
  if (!g_any) return;
  trace_line(text_line("echo", cp932).c_str());
}

void trace_beep() { trace_line("beep"); }
void trace_fep(bool on) { trace_line(on ? "fep on" : "fep off"); }
