// The speech worker: one thread that owns the backend. The program's side
// (speech.cc) only queues jobs and wakes it; the worker opens, speaks,
// cancels, falls back and tries again, each wait bounded.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/spoken_kind.h"

enum class SpeechChoice { kAuto, kSpeechd, kEspeak };

struct SpeechJob {
  enum Kind { kSay, kCancel, kSettings, kQuit } kind;
  std::string text;  // CP932, for kSay: the text as shown and traced
  int p1 = 0, p2 = 0;
  std::string voice;  // its spoken form (spoken_form.h), what the voice says
  bool echo = false;  // what is typed, said back: never the last text said again
};

struct SpeechShared {
  std::mutex mu;
  std::condition_variable done_cv;
  std::deque<SpeechJob> jobs;
  std::string last_text;            // the last text handed over but an echo (CP932)
  std::string last_voice;           // its spoken form
  std::vector<std::string> notices;  // for the program: speech is off
  bool present = false;
  bool settings_known = false;
  int p1 = 0, p2 = 0;
  bool done = false;
  int wake_w = -1;  // a byte here wakes the worker
  int wake_r = -1;  // the worker's end
  SpeechShared() = default;
  SpeechShared(const SpeechShared&) = delete;
  SpeechShared& operator=(const SpeechShared&) = delete;
  ~SpeechShared();
};

struct SpeechWorkerConfig {
  SpeechChoice choice = SpeechChoice::kAuto;
  bool readings = true;        // MeCab readings before any backend
  int reply_ms = 2000;
  int retry_ms = 10000;
  std::vector<std::string> notes;  // for the log, written by the worker
};

// Starts the worker thread on `shared`, which it keeps as long as it runs.
// False when no thread could be made (speech is then off).
bool speech_worker_start(std::shared_ptr<SpeechShared> shared, const SpeechWorkerConfig& cfg);
