// The trace (ZARO_TRACE=FILE): an ordered record of what the operator hears,
// one UTF-8 line per event, written before the program goes on.
#pragma once
#include <string>

void trace_open();   // opens ZARO_TRACE for appending, if set
void trace_close();
// "speak TEXT": text is CP932; control characters are written as \xHH and a
// backslash as \\.
void trace_speak(const char* cp932);
// The "speak TEXT" line itself, for writing several lines at once with trace_line.
std::string trace_speak_line(const char* cp932);
// "echo TEXT": what is typed, said back (written as trace_speak writes its text).
void trace_echo(const char* cp932);
// Any other event line ("beep", "fep on", ...); several lines joined by line
// feeds are written together, with no other line between them.
void trace_line(const char* utf8_line);
void trace_beep();          // "beep"
void trace_fep(bool on);    // "fep on" / "fep off"
