// Speech: every text the operator must hear is handed over here, in order,
// and never waited for. ZARO_SPEECH picks the backend (auto, speechd, espeak,
// none); ZARO_TRACE=FILE records what is heard, beside any backend.
#pragma once

// Chooses and opens the backend (once). Never fails: without a backend the
// program works silently, after saying so once on standard error.
void speech_start();
// Closes the backend and the trace.
void speech_end();
// Whether a speaking backend is present (the "speech driver is resident").
bool speech_present();

// The two settings of the speech driver, read at start-up and written back at
// shutdown (the backend maps them to its rate and pitch where it has them).
void speech_get_settings(int* p1, int* p2);
void speech_set_settings(int p1, int p2);

// Hands a CP932 text to the backend (and a "speak" line to the trace).
void speak(const char* text);
void speakf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Trace lines for what is heard besides speech.
void trace_beep();
void trace_fep(bool on);
