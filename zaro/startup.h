// Start-up and shutdown of zaro: the command line, the order of start-up and
// the order of shutdown. main() is a thin wrapper around zaro_main().
#pragma once
#include <ctime>
#include <string>

#include "platform/file.h"
#include "zaro/kept_output.h"  // stdout_text, for what the start-up prints

namespace zaro {

// The date text Mmm/DD/YYYY of a local time (out has room for 14 bytes).
void make_date_text(const struct tm* t, char* out);

// Runs the program with its arguments; returns the exit code. Every end of
// the program (ProgramExit) comes back here: the terminal is restored, speech
// closed, and the code returned. Every file of the run goes through files.
int zaro_main(int argc, char** argv, FileSystem& files = posix_files());

}  // namespace zaro
