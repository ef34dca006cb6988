// Giving the terminal back on every way out: the normal end, exit(), an
// uncaught exception, and signals (SIGTERM, SIGHUP, SIGQUIT and the crash
// signals), which restore the terminal and then do what they would have done
// (the handler there before, or the default). SIGINT does not end the
// program while the screen is taken: it is kept for the terminal backend,
// which hands it over as the key Ctrl+C. While the screen is
// taken, standard error is held in a file and written out afterwards, so that
// no message tears the screen.
#pragma once
#include <string>

// Before the terminal library starts: saves the terminal modes and the
// signal actions in place.
void tty_guard_before_init();
// The screen is taken: reset is what puts the terminal back (written by a
// signal handler as it is); installs the handlers and holds standard error.
// give_back is called on the way out of exit() (the console's own end).
void tty_guard_taken(const std::string& reset, void (*give_back)());
// The normal way back (after the terminal library ended): terminal modes,
// signal actions and standard error as they were.
void tty_guard_release();
bool tty_guard_active();
// Whether a SIGINT came since the last call (taking it), and whether one
// is waiting (leaving it).
bool tty_guard_take_interrupt();
bool tty_guard_interrupt_waiting();
