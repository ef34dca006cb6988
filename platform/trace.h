// The trace (ZARO_TRACE=FILE): an ordered record of what the operator hears,
// one UTF-8 line per event, written before the program goes on.
#pragma once

void trace_open();   // opens ZARO_TRACE for appending, if set
void trace_close();
// "speak TEXT": text is CP932; control characters are written as \xHH and a
// backslash as \\.
void trace_speak(const char* cp932);
void trace_line(const char* utf8_line);  // any other event line ("beep", "fep on", ...)
void trace_beep();          // "beep"
void trace_fep(bool on);    // "fep on" / "fep off"
