// Speech: every text the operator must hear is handed over here, in order,
// and never waited for. ZARO_SPEECH picks the backend (auto, speechd, espeak,
// none); ZARO_TRACE=FILE records what is handed over, beside any backend.
//
// A worker thread of its own talks to the backend (speech_worker.h); the
// calls below only put texts in its queue. A backend that fails is replaced
// (auto: speech-dispatcher, then espeak-ng, then none) and tried again in
// the background; when nothing is left, a notice waits for the program
// (speech_take_notice) to beep and show.
#pragma once
#include <cstdint>
#include <string>

#include "platform/spoken_kind.h"
#include "platform/trace.h"

// Reads ZARO_SPEECH, ZARO_READINGS, ZARO_INTERRUPT, ZARO_ECHO and starts the worker
// (once). Never fails and never waits: the backend is opened by the worker.
void speech_start();
// Hands the worker the end: it has at most two seconds for what is still to
// be said, then the program goes on without it. Closes the trace.
void speech_end();
// Whether a speaking backend is there now.
bool speech_present();

// The two settings of the speech driver (rate, pitch): what the backend had
// when it was opened, or 0 and 0 when no backend has answered yet.
void speech_get_settings(int* p1, int* p2);
// Handed to the worker; a backend that does not answer never gets them.
void speech_set_settings(int p1, int p2);

// Hands a CP932 text to the backend (and a "speak" line to the trace).
void speak(const char* text);
void speakf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// speak() for a text whose kind is known (a field's value): the screen and
// the "speak" line are the same, the voice is given its spoken form.
void speak_as(SpokenKind kind, const char* text);
// The same for a text that answers no key (a notice said between keys): it
// is not part of the answer that F9 repeats.
void speak_aside(const char* text);
// speak_aside for a text whose kind is known (a spot's call sign).
void speak_aside_as(SpokenKind kind, const char* text);

// What is typed, said back (ZARO_ECHO=on, the default; off: nothing at all):
// a character typed into a field or a line, the character Backspace took
// back, or the text a field holds once Enter has ended it. Handed over as
// any text is (cut off by the next key, given its spoken form by its kind),
// traced as "echo TEXT", and never part of the answer that F9 repeats.
void speech_echo(SpokenKind kind, const char* text);

// A key was read (called by the console's key hook, speech_console.h): it
// cuts off what is still being said (ZARO_INTERRUPT=on, the default) and,
// unless it is F9, starts the next answer that F9 repeats. F9 while a line
// is typed (speech_typing) says the text typed so far (as its kind), or the
// prompt when nothing is typed yet.
void speech_key(uint16_t code);
// Says again every text handed over in answer to the last key before F9.
void speech_repeat();
// The prompt and the buffer of a line being typed, read when F9 comes, and
// what the typed text is (a field's value, for its spoken form; the prompt
// is said as a message); nullptrs when no line is being typed.
void speech_typing(const char* prompt, const char* typed, SpokenKind kind = SpokenKind::kText);
// Whether a field or a line is being typed now (speech_typing was given one).
bool speech_typing_now();

// A notice for the program: speech is off (nothing left, or nothing found at
// start-up). *line is the English line for row 25 and the log.
bool speech_take_notice(std::string* line);
