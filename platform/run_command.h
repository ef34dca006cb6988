// Running a helper program (the input method's remote, the printer command)
// without a shell of our own in between, its output optionally captured, with
// a time limit so that a stuck helper cannot stop the station log.
#pragma once
#include <string>
#include <vector>

// Runs argv (argv[0] looked up in PATH). in: bytes for its standard input
// (nullptr: /dev/null). out: its standard output (nullptr: /dev/null).
// keep_stderr: whether its standard error goes where ours goes (else
// /dev/null). Returns its exit status (0-255), 128 + signal when killed, or -1
// when it could not be started or ran past timeout_ms (it is then killed).
int run_command(const std::vector<std::string>& argv, const std::string* in, std::string* out,
                bool keep_stderr, int timeout_ms);
