// What a console backend supplies to the console kit (console.cc). The screen
// itself, the show rules, echo and line editing are shared: a backend only
// renders the screen buffer, sounds beeps and delivers keys.
#pragma once
#include <cstdint>

#include "platform/screen_buffer.h"

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Restores what the backend changed (terminal modes). Called once.
  virtual void end() = 0;
  // The screen buffer changed: render it (rows it marks dirty, the cursor).
  virtual void refresh(ScreenBuffer& screen) = 0;
  virtual void beep() = 0;
  // Waits for the next key press: its PC-98 code and the shift-key state that
  // goes with it. Does not return when no key can ever come (the key script
  // ended: the program ends there).
  virtual void next_key(uint16_t& code, uint8_t& shift) = 0;
  // The shift-key state now (the state of the key last read where the
  // backend cannot read the keyboard itself).
  virtual uint8_t shift_state() = 0;
  virtual void discard_keys() = 0;
  // Whether a key (or the end of the keys) is there within ms milliseconds;
  // a backend that cannot tell answers true and next_key waits.
  virtual bool key_ready(int ms) { return true; }
};

// The screen shared by the backends.
ScreenBuffer& con_screen();
