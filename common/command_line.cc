/*
 * Sorts a program's arguments into help, version, refusal or its own work, and turns that answer
 * into printed text and an exit code.
 */
#include "common/command_line.h"

#include <cstdio>
#include <cstring>

#include "common/version.h"

CommandLineAsks command_line_asks(int argc, char** argv, const char* own_letters) {
  if (argc == 2) {
    const char* a = argv[1];
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) return CommandLineAsks::kHelp;
    if (std::strcmp(a, "--version") == 0 || std::strcmp(a, "-V") == 0) return CommandLineAsks::kVersion;
  }
  // A --help beside another argument gets here and is refused, unless own_letters holds '-'.
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // strchr also finds the terminator of own_letters, so without the test for a zero second
    // character a lone "-" would pass as the program's own.
    bool own = a[0] == '-' && a[1] != 0 && std::strchr(own_letters, a[1]) != nullptr;
    if (a[0] == '-' && !own) return CommandLineAsks::kRefused;
  }
  return CommandLineAsks::kRun;
}

void print_version(const char* program) {
  std::printf("%s %s\n", program, kZaroVersion);
  std::fflush(stdout);
}

int command_line_answer(int argc, char** argv, const char* program, void (*usage)(), const char* own_letters,
                        void (*help)()) {
  switch (command_line_asks(argc, argv, own_letters)) {
    case CommandLineAsks::kRun:
      return -1;
    case CommandLineAsks::kHelp:
      (help ? help : usage)();
      return 0;
    case CommandLineAsks::kVersion:
      print_version(program);
      return 0;
    case CommandLineAsks::kRefused:
      usage();
      return 1;
  }
  return 1;
}
