// Runs a built program the way a user or a script does: its own working
// directory, environment, standard input, and a time limit.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tests/helpers/hang.h"

struct ProcessResult {
  int exit_code = -1;  // 128 + signal number when it was killed by a signal
  std::string out;     // standard output
  std::string err;     // standard error
};

// argv[0] is the program's path. env replaces the environment of the child
// entirely when not empty; stdin_data is fed on its standard input.
ProcessResult run_process(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& env,
                          const std::string& cwd, const std::string& stdin_data,
                          int timeout_seconds = 60);

// The environment of this process as a map (to copy and change).
std::map<std::string, std::string> current_env();

// The environment of this process for running the built programs in a test:
// no speech backend, no input method, a UTF-8 locale, and none of the
// caller's ZARO_KEYS, ZARO_TRACE or ZARO_SCREEN (a test names its own).
std::map<std::string, std::string> program_env();

// argv and env as the null-ended arrays execve(2) takes; they point into the
// strings this holds, so it must outlive the exec.
struct ExecArrays {
  ExecArrays(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env);
  std::vector<std::string> env_lines;  // KEY=VALUE
  std::vector<char*> argv, envp;
};

// The lines of a text, without their line feeds.
std::vector<std::string> lines_of(const std::string& text);

// A trace without its "voice" lines (the spoken form of the speak line before
// each): for the tests of what is said, not of how the voice is given it.
std::string without_voice_lines(const std::string& trace);

// Reads or writes a whole file as bytes.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// A fresh directory under the system's temporary folder; removed by the caller.
std::string make_temp_dir(const char* tag);

// argv run under a clock frozen at `when` ("YYYY-MM-DD hh:mm:ss"): libfaketime
// preloaded through env(1), which execs the program itself, so no wrapper
// process stays between (faketime's own wrapper leaves shared-memory files
// behind when it is killed, and a reused pid then makes it refuse to start).
std::vector<std::string> with_frozen_clock(const std::string& when, std::vector<std::string> argv);
