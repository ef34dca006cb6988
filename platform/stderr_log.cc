/*
 * Points file descriptor 2 at an append-only log and later puts the real one back, so anything in
 * the process that writes to standard error is diverted. The saved descriptor and the log's
 * starting size carry over from start to end, where growth of the file decides whether there is
 * anything to report.
 */
#include "platform/stderr_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/text_clean.h"

namespace {
// -1 while standard error is not redirected; a repeated start or end then returns early.
int g_saved = -1;
std::string g_path;
off_t g_start = 0;
bool g_echo = false;

// For "/a/b" this makes "/a", then "/a/b"; directories already there are accepted.
bool make_dirs(const std::string& dir) {
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      std::string d = dir.substr(0, i);
      if (mkdir(d.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}
}  // namespace

bool stderr_log_start() {
  if (g_saved >= 0) return true;
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  std::string dir;
  if (state && *state == '/') {
    dir = std::string(state) + "/zaro";
  } else if (home && *home) {
    dir = std::string(home) + "/.local/state/zaro";
  } else {
    return false;
  }
  if (!make_dirs(dir)) return false;
  std::string path = dir + "/zaro.log";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::fflush(stderr);
  // Asking for 3 or above keeps the copy clear of the standard descriptors.
  int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved < 0) {
    close(fd);
    return false;
  }
  struct stat st;
  g_start = fstat(fd, &st) == 0 ? st.st_size : 0;
  dup2(fd, STDERR_FILENO);
  close(fd);
  g_saved = saved;
  g_path = path;
  return true;
}

void stderr_log_echo_at_end() { g_echo = true; }

void stderr_log_end() {
  if (g_saved < 0) return;
  std::fflush(stderr);
  struct stat st;
  off_t end = fstat(STDERR_FILENO, &st) == 0 ? st.st_size : g_start;
  // Restored before the echo, so the writes below reach the real standard error, not the log.
  dup2(g_saved, STDERR_FILENO);
  close(g_saved);
  g_saved = -1;
  if (end <= g_start) return;
  if (g_echo) {
    int fd = open(g_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      // A log grown from 500 to 620 bytes gives 120 bytes, read from offset 500.
      std::string text(static_cast<size_t>(end - g_start), '\0');
      ssize_t n = pread(fd, text.data(), text.size(), g_start);
      close(fd);
      // The lines go to a terminal: whatever a library or a server put in
      // them, their control bytes (but the line ends) are written escaped.
      if (n > 0) {
        const std::string shown = text_escaped_utf8(std::string_view(text.data(), static_cast<size_t>(n)), true);
        std::fwrite(shown.data(), 1, shown.size(), stderr);
      }
    }
  }
  std::fprintf(stderr, "zaro: notes of this run are in %s\n", g_path.c_str());
}
