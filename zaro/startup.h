// Start-up and shutdown of zaro: the command line, the order of start-up and
// the order of shutdown. main() is a thin wrapper around zaro_main().
#pragma once
#include <ctime>

namespace zaro {

// The date text Mmm/DD/YYYY of a local time (out has room for 14 bytes).
void make_date_text(const struct tm* t, char* out);

// Runs the program with its arguments; returns the exit code.
int zaro_main(int argc, char** argv);

}  // namespace zaro
