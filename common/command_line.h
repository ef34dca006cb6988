// The options every program of zaro answers before it looks at anything
// else: --help (-h) and --version (-V). An argument that begins with "-" is
// never a file name: it is one of these, alone, or one the program names as
// its own, or the command line is refused.
#pragma once

enum class CommandLineAsks {
  kRun,      // no such option: the program goes on with its own work
  kHelp,     // --help or -h alone: the usage, exit code 0
  kVersion,  // --version or -V alone: the version, exit code 0
  kRefused,  // any other argument beginning with "-": the usage, exit code 1
};

// Looks at argv[1..argc-1]. An argument "-X..." whose second character X is
// one of own_letters is the program's own (the converters' -b and -t).
CommandLineAsks command_line_asks(int argc, char** argv, const char* own_letters = "");

// Prints "NAME VERSION" and a line feed to standard output.
void print_version(const char* program);

// What every program does with them: the help (printed by help, or by usage
// where the program has no help of its own), the version, or the usage for
// an argument refused; and the exit code to end with; -1 when the program
// goes on with its own work.
int command_line_answer(int argc, char** argv, const char* program, void (*usage)(), const char* own_letters = "",
                        void (*help)() = nullptr);
