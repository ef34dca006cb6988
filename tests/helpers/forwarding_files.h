// A file system that passes every call on to another (the real one unless
// told), for tests that watch or bend a few calls: they override those.
#pragma once
#include <string>

#include "platform/file.h"

// Hands each call with its arguments unchanged to base_ and returns what that gives back, keeping
// no state beyond the reference. A test derives from it and overrides just the calls it wants to
// watch or alter. Descriptors come from the wrapped system, so they mean the same on both sides.
class ForwardingFiles : public FileSystem {
 public:
  // Only a reference is kept, so the wrapped file system must outlive this object.
  explicit ForwardingFiles(FileSystem& base = posix_files()) : base_(base) {}
  int open(const std::string& path, FileMode mode) override { return base_.open(path, mode); }
  long read_at(int fd, long long at, void* buf, size_t n) override { return base_.read_at(fd, at, buf, n); }
  bool write_at(int fd, long long at, const void* buf, size_t n) override { return base_.write_at(fd, at, buf, n); }
  bool truncate(int fd, long long length) override { return base_.truncate(fd, length); }
  bool sync(int fd) override { return base_.sync(fd); }
  void start_writeback(int fd, long long at, size_t n) override { base_.start_writeback(fd, at, n); }
  bool sync_folder(const std::string& path) override { return base_.sync_folder(path); }
  LockResult lock(int fd) override { return base_.lock(fd); }
  bool rename(const std::string& from, const std::string& to) override { return base_.rename(from, to); }
  bool remove(const std::string& path) override { return base_.remove(path); }
  bool same_file(const std::string& path, int fd) override { return base_.same_file(path, fd); }
  bool set_mode(int fd, unsigned mode) override { return base_.set_mode(fd, mode); }
  bool folder_names(const std::string& folder, std::vector<std::string>* names) override {
    return base_.folder_names(folder, names);
  }
  long long length(int fd) override { return base_.length(fd); }
  void close(int fd) override { base_.close(fd); }

 protected:
  // Protected, so that an override can still make the real call before or after its own work.
  FileSystem& base_;
};
