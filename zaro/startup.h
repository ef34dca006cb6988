// Start-up and shutdown of zaro: the command line, the order of start-up and
// the order of shutdown. main() is a thin wrapper around zaro_main().
#pragma once
#include <ctime>
#include <string>

#include "platform/file.h"

namespace zaro {

// The date text Mmm/DD/YYYY of a local time (out has room for 14 bytes).
void make_date_text(const struct tm* t, char* out);

// Runs the program with its arguments; returns the exit code. Every end of
// the program (ProgramExit) comes back here: the terminal is restored, speech
// closed, and the code returned. Every file of the run goes through files.
int zaro_main(int argc, char** argv, FileSystem& files = posix_files());

// Standard output while the screen may be in use: text (in the locale's
// character set) is written at once when no console runs; otherwise it is kept
// and written once the terminal has been restored at the end of the run.
void stdout_text(const std::string& text);
// Writes what stdout_text kept (zaro_main does this at the end).
void stdout_flush_kept();

}  // namespace zaro
