// What a speech backend offers the speech seam. Each backend lives in its own
// file; speech.cc picks one at start-up by ZARO_SPEECH.
#pragma once
#include <string>

struct SpeechBackend {
  const char* name;
  // Opens the backend; false when it is not there (nothing is kept open).
  bool (*open)();
  void (*close)();
  // Hands over one UTF-8 text; never waits for it to be spoken.
  void (*say)(const char* utf8);
  // The two settings (rate and pitch where the backend has them).
  void (*set_settings)(int p1, int p2);
  void (*get_settings)(int* p1, int* p2);
};

// nullptr when the backend was not built in.
const SpeechBackend* speech_backend_speechd();
const SpeechBackend* speech_backend_espeak();

// The text as the espeak backend hands it to its voice: NFKC, and each word
// by its reading in katakana where MeCab knows one ("登録しました" ->
// "トウロクシマシタ"). False when that backend was not built in.
bool speech_reading(const char* utf8, std::string& out);
