// What every fuzz target shares. The readers take file names, so each target
// works in a private temporary directory of its own (made once, entered once)
// and writes the fuzzed bytes into the files the reader opens. Speech is off
// and standard output goes to /dev/null: the console is never started, so the
// program's messages would otherwise fill the fuzzer's own output.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "zaro/program_exit.h"

namespace fuzz {

// Made once, before the first input.
inline void setup() {
  static bool done = false;
  if (done) return;
  done = true;
  setenv("ZARO_SPEECH", "none", 1);
  unsetenv("ZARO_TRACE");
  unsetenv("ZARO_KEYS");
  unsetenv("ZARO_SCREEN");
  setenv("ZARO_FEP", "none", 1);
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/zaro-fuzz-XXXXXX";
  if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) {
    std::perror("zaro fuzz: temporary directory");
    std::abort();
  }
  std::fflush(stdout);
  int null = open("/dev/null", O_WRONLY);
  if (null < 0 || dup2(null, 1) < 0) {
    std::perror("zaro fuzz: /dev/null");
    std::abort();
  }
  close(null);
}

// Writes the bytes as the whole content of the file `name`.
inline void write_file(const char* name, const void* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
    std::perror(name);
    std::abort();
  }
}

// The whole content of a file ("" when it does not exist).
inline std::string read_file(const char* name) {
  std::string s;
  FILE* f = std::fopen(name, "rb");
  if (!f) return s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

inline long long file_size(const char* name) {
  struct stat st;
  return stat(name, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// A property of the program that must hold whatever the input: a violation
// is a finding, reported with its reason and kept as a crash by the fuzzer.
inline void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "zaro fuzz: property broken: %s\n", what);
  std::abort();
}

// A text as its lines come back from a list made of it: each control byte
// within a line (CR LF ends each) a blank.
inline std::string blanked_lines(const std::string& text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    for (size_t i = at; i < end; ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      out.push_back(c != 0 && (c < 0x20 || c == 0x7F) ? ' ' : text[i]);
    }
    out.append(text, end, 2);
    at = end + 2;
  }
  return out;
}

// Number of open file descriptors of the process.
inline int open_fds() {
  DIR* d = opendir("/proc/self/fd");
  if (!d) return -1;
  int n = 0;
  while (readdir(d)) ++n;
  closedir(d);
  return n;
}

// One input: sets up on the first, and at the end of each requires that no
// file was left open (the program reads its files many times in one run: a
// lookup per key, a label per record).
class Round {
 public:
  Round() : fds_((setup(), open_fds())) {}
  ~Round() { require(open_fds() == fds_, "every file opened for the input is closed again"); }
  Round(const Round&) = delete;
  Round& operator=(const Round&) = delete;

 private:
  int fds_;
};

// Runs f; an end of the program inside it (ProgramExit) is an ordinary
// outcome for bad input. Returns the exit code, or -1 when f returned.
template <class F>
int run(F&& f) {
  try {
    f();
  } catch (const ProgramExit& e) {
    return e.code;
  }
  return -1;
}

}  // namespace fuzz
