// Standard error into a log file while the program has the terminal: the
// program's own notes and every library's (ALSA's among them) would
// otherwise be written over the screen.
#pragma once
#include <string>

// Sends standard error to $XDG_STATE_HOME/zaro/zaro.log (by default
// ~/.local/state/zaro/zaro.log), appended. False (standard error left as it
// is) when the file cannot be made.
bool stderr_log_start();
// Echoes what this run wrote to the log on the real standard error when the
// run ends (for an end before the terminal was ever taken), its control
// bytes but the line ends and tabs written escaped ("\x1b").
void stderr_log_echo_at_end();
// Gives standard error back; when anything was written to the log in this
// run, one line names the file (after the lines echoed, if asked for).
void stderr_log_end();
