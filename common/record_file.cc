/*
 * Reads and writes records at offsets computed from their number, with pread and pwrite, so the
 * descriptor's own position is neither used nor moved.
 */
#include "common/record_file.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

bool rec_read(int fd, long n, size_t size, void* buf) {
  if (n < 0) return false;
  // Reading into tmp first keeps buf untouched when the read is short; a record over 512 bytes is
  // refused.
  unsigned char tmp[512];
  if (size > sizeof tmp) return false;
  ssize_t r = pread(fd, tmp, size, static_cast<off_t>(n) * static_cast<off_t>(size));
  if (r != static_cast<ssize_t>(size)) return false;
  std::memcpy(buf, tmp, size);
  return true;
}

long rec_read_block(int fd, long first, size_t size, void* buf, long max) {
  if (first < 0 || max <= 0) return 0;
  size_t want = size * static_cast<size_t>(max);
  size_t got = 0;
  off_t at = static_cast<off_t>(first) * static_cast<off_t>(size);
  while (got < want) {
    ssize_t r = pread(fd, static_cast<char*>(buf) + got, want - got, at + static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  // With records of 64 bytes, 150 bytes read count as 2; the 22 bytes left over are in buf but not
  // counted.
  return static_cast<long>(got / size);
}

int rec_write(int fd, long n, size_t size, const void* buf) {
  if (n < 0) {
    errno = EINVAL;
    return -1;
  }
  size_t done = 0;
  off_t at = static_cast<off_t>(n) * static_cast<off_t>(size);
  // A partial write goes on where it stopped; a failure midway can leave part of the record in the
  // file.
  while (done < size) {
    ssize_t w = pwrite(fd, static_cast<const char*>(buf) + done, size - done, at + static_cast<off_t>(done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return -1;
    }
    done += static_cast<size_t>(w);
  }
  return 0;
}

long long file_length(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

long rec_count(int fd, size_t size) {
  long long len = file_length(fd);
  if (len < 0) return -1;
  // The division drops a torn last record; size must not be zero.
  return static_cast<long>(len / static_cast<long long>(size));
}
