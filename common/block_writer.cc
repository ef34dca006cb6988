/*
 * Collects units in buf_ and notes in ends_ where each one stops, so that a failed write can be
 * cut back to a unit boundary. No destructor writes the rest: the caller must finish with flush().
 */
#include "common/block_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/file_io.h"

BlockWriter::BlockWriter(int fd, size_t block_bytes) : fd_(fd), block_bytes_(block_bytes) {
  buf_.reserve(block_bytes_);
}

bool BlockWriter::add(const void* bytes, size_t n) {
  if (failed_) return false;
  // A unit larger than a block is still held whole, in an emptied buffer.
  if (!buf_.empty() && buf_.size() + n > block_bytes_ && !flush()) return false;
  const char* p = static_cast<const char*>(bytes);
  buf_.insert(buf_.end(), p, p + n);
  ends_.push_back(buf_.size());
  return true;
}

bool BlockWriter::flush() {
  if (failed_) return false;
  size_t done = 0;
  while (done < buf_.size()) {
    ssize_t w = ::write(fd_, buf_.data() + done, buf_.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  if (done < buf_.size()) {
    // Saved because the truncation may change errno.
    int saved = errno;
    // Keep the units that landed whole; a torn one would be read as data.
    auto whole = std::upper_bound(ends_.begin(), ends_.end(), done);
    // With units of 7 bytes and 15 written, the first end past 15 is 21, so 14 are kept.
    size_t keep = whole == ends_.begin() ? 0 : *(whole - 1);
    truncate_to(fd_, on_disk_ + static_cast<long long>(keep));
    errno = saved;
    failed_ = true;
    return false;
  }
  on_disk_ += static_cast<long long>(buf_.size());
  buf_.clear();
  ends_.clear();
  return true;
}
