// What a console backend supplies to the console kit (console.cc). The screen
// itself, the show rules, echo and line editing are shared: a backend only
// renders the screen buffer, sounds beeps and delivers keys. A backend never
// calls the console kit: what it needs of it is handed over when it is made
// (ConsoleParts), and how the program must end when no key can come is its
// answer from next_key.
#pragma once
#include <cstdint>

#include "platform/screen_buffer.h"

// Given to a backend when it is made.
struct ConsoleParts {
  ScreenBuffer* screen;      // the screen the console kit shows into
  void (*beep)();            // the console kit's beep (traced): for input that is no key
  void (*dump_screen)();     // writes the screen where the run asked for it (ZARO_SCREEN)
  void (*say)(const char*);  // speaks a CP932 message
  void (*give_back)();       // ends the console on the way out of exit()
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Restores what the backend changed (terminal modes). Called once.
  virtual void end() = 0;
  // The screen buffer changed: render it (rows it marks dirty, the cursor).
  virtual void refresh(ScreenBuffer& screen) = 0;
  virtual void beep() = 0;
  // Waits for the next key press: its PC-98 code and the shift-key state that
  // goes with it. False when no key can ever come (the key script ended, the
  // terminal went away), after a message on standard error: the program ends
  // there with *end_code.
  virtual bool next_key(uint16_t& code, uint8_t& shift, int* end_code) = 0;
  // The shift-key state now (the state of the key last read where the
  // backend cannot read the keyboard itself).
  virtual uint8_t shift_state() = 0;
  virtual void discard_keys() = 0;
  // Whether next_key has something to give (a key, or the end of the keys)
  // within ms milliseconds: the console kit does the program's work between
  // keys while it is false.
  virtual bool key_ready(int ms) = 0;
};

// The screen shared by the backends (for tests that look at it).
ScreenBuffer& con_screen();
