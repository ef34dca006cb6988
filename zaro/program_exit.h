// Ending the program from deep inside: the thrower names the exit code, and
// main unwinds to its one place of shutdown, which restores the terminal.
#pragma once

struct ProgramExit {
  int code;
};

// Throws ProgramExit{code}.
[[noreturn]] void program_exit(int code);
