// A file system that watches a log's two files: whether a record was ever
// written, or left, while the index on the disk named none, and how much of each file
// was written and synced (the index may be synced on a thread of its own).
#pragma once
#include <algorithm>
#include <cstddef>
#include <mutex>

#include "tests/helpers/forwarding_files.h"
#include "zaro/log_store.h"

class WatchedFiles : public ForwardingFiles {
 public:
  int idx = -1, dat = -1;
  struct Sizes {
    long long written = 0, synced = 0;
  } index, data;
  bool record_beside_no_entry = false;
  int data_writes = 0;  // writes of the data file
  bool write_at(int fd, long long at, const void* buf, size_t n) override {
    std::lock_guard<std::mutex> hold(mutex_);
    const long long end = at + static_cast<long long>(n);
    if (fd == dat && index.synced < zaro::kIndexEntrySize) record_beside_no_entry = true;
    if (fd == dat) ++data_writes;
    Sizes& s = fd == idx ? index : data;
    s.written = std::max(s.written, end);
    return base_.write_at(fd, at, buf, n);
  }
  // A file cut short: what it held past the cut is gone. An index cut to
  // no entry beside a data file that holds records counts as a record
  // beside no entry.
  bool truncate(int fd, long long length) override {
    std::lock_guard<std::mutex> hold(mutex_);
    Sizes& s = fd == idx ? index : data;
    s.written = std::min(s.written, length);
    s.synced = std::min(s.synced, length);
    if (fd == idx && length < zaro::kIndexEntrySize && data.written > 0) record_beside_no_entry = true;
    return base_.truncate(fd, length);
  }
  bool sync(int fd) override {
    long long written;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      written = (fd == idx ? index : data).written;
    }
    const bool ok = base_.sync(fd);
    std::lock_guard<std::mutex> hold(mutex_);
    if (ok) (fd == idx ? index : data).synced = std::max((fd == idx ? index : data).synced, written);
    return ok;
  }

 private:
  std::mutex mutex_;
};

