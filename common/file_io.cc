/*
 * Opens an input only when it is a regular file, and gives each write a whole-or-failed result,
 * with errno left for the caller to read.
 */
#include "common/file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/dos_path.h"

int open_existing(const std::string& name) {
  int fd = open(dos_find(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // A directory opens for reading but holds no text or records.
    close(fd);
    // Set after close, which may change errno itself; a failed fstat reports EISDIR too.
    errno = EISDIR;
    return -1;
  }
  return fd;
}

FILE* fopen_existing(const std::string& name) {
  int fd = open_existing(name);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "rb");
  // fdopen takes over fd only when it succeeds.
  if (!f) close(fd);
  return f;
}

bool write_all(int fd, const void* buf, size_t n) {
  const char* p = static_cast<const char*>(buf);
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write that returns 0 sets no errno.
      if (w == 0) errno = ENOSPC;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool truncate_to(int fd, long long length) { return ftruncate(fd, static_cast<off_t>(length)) == 0; }
