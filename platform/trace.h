// The trace (ZARO_TRACE=FILE): an ordered record of what the operator hears,
// one UTF-8 line per event, written before the program goes on.
#pragma once
#include <string>

void trace_open();   // opens ZARO_TRACE for appending, if set
void trace_close();
// Whether a trace is open (so that lines need to be made at all).
bool trace_active();
// "speak TEXT": text is CP932; control characters are written as \xHH and a
// backslash as \\.
void trace_speak(const char* cp932);
// The "speak TEXT" line itself, for writing several lines at once with trace_line.
std::string trace_speak_line(const char* cp932);
// The "voice TEXT" line: what the voice is given for the text of the line
// before it (its spoken form), written only where the two differ.
std::string trace_voice_line(const char* cp932);
// The speak line (or, for an echo, the echo line) of `shown`, and the voice
// line of `voice` after it when the two differ: one string for trace_line.
std::string trace_speak_lines(const std::string& shown, const std::string& voice, bool echo = false);
// "echo TEXT": what is typed, said back (written as trace_speak writes its text).
void trace_echo(const char* cp932);
// Any other event line ("beep", "fep on", ...); several lines joined by line
// feeds are written together, with no other line between them.
void trace_line(const char* utf8_line);
void trace_beep();          // "beep"
void trace_fep(bool on);    // "fep on" / "fep off"
