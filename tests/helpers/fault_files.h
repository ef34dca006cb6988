// A file system for power-cut tests, after leveldb's FaultInjectionTestEnv:
// it passes every call on to a real one, and keeps beside it what would be on
// the disk if the power failed now. Data reach that disk only when their file
// is synced; a name created, renamed or removed reaches it only when its
// folder is synced. Files that were there before the wrapper first saw them
// count as on the disk.
//
// Every change (a write, a cut to length, a sync, a folder sync, a file made,
// emptied, renamed or removed) is one numbered step. cut_power_at(n) fails
// step n and every change after it (errno EIO), as a machine that has lost
// its power does nothing more; with a torn write a prefix of the write in
// flight is kept (see below). Reads go on, so the program runs to its end;
// nothing it says after the cut is heard. lose_power() then puts the files as
// the disk would hold them and closes every file. Threads may call it side
// by side (the log syncs its two files so): the steps are numbered in the
// order the calls came.
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/file.h"

class FaultFiles : public FileSystem {
 public:
  explicit FaultFiles(FileSystem& base) : base_(base) {}

  // Step n (0 = the first change) is where the power fails; -1: never. With
  // torn, every step before it reached the disk, and a write in flight leaves
  // its first part: half of the bytes it adds past the end of the file, or of
  // the bytes it rewrites those that lie before the last 4096-byte boundary
  // inside it (sectors are written whole). Without, only what was synced is
  // on the disk.
  void cut_power_at(long n, bool torn) {
    cut_at_ = n;
    torn_ = torn;
    in_flight_ = Write();
  }
  long steps() const { return steps_; }
  bool power_failed() const { return dead_; }
  // Called before each step with its number.
  std::function<void(long)> before_step;
  // The write the power failed in, whole, as the program asked for it (with
  // torn; an empty name when the cut fell on another step): what a prefix
  // of it on the disk is a prefix of.
  struct Write {
    std::string name;  // absolute
    long long at = 0;
    std::string bytes;
  };
  const Write& write_in_flight() const { return in_flight_; }

  // The disk after the cut: every file as last synced (or, after a torn
  // write, as it was when the power failed), names as their folders were
  // last synced. Every file open through this wrapper is closed.
  void lose_power();

  int open(const std::string& path, FileMode mode) override;
  long read_at(int fd, long long at, void* buf, size_t n) override { return base_.read_at(fd, at, buf, n); }
  bool write_at(int fd, long long at, const void* buf, size_t n) override;
  bool truncate(int fd, long long length) override;
  bool sync(int fd) override;
  bool sync_folder(const std::string& path) override;
  LockResult lock(int fd) override { return base_.lock(fd); }
  bool rename(const std::string& from, const std::string& to) override;
  bool remove(const std::string& path) override;
  bool same_file(const std::string& path, int fd) override { return base_.same_file(path, fd); }
  // A file's mode is not modelled: it is passed on (not a step).
  bool set_mode(int fd, unsigned mode) override { return base_.set_mode(fd, mode); }
  bool folder_names(const std::string& folder, std::vector<std::string>* names) override {
    return base_.folder_names(folder, names);
  }
  long long length(int fd) override { return base_.length(fd); }
  void close(int fd) override;

 private:
  // A file as the disk holds it: the bytes of its last sync. Names point at
  // files, live (as the program sees them) and on the disk (as their folder
  // was last synced).
  struct Inode {
    std::string synced;
  };
  bool step();                              // counts a step; false from the cut on
  int inode_of(const std::string& name);   // the live file under name, first seen as it is now (-1 none)
  static std::string folder_of(const std::string& path);

  FileSystem& base_;
  long steps_ = 0, cut_at_ = -1;
  bool torn_ = false, dead_ = false;
  std::map<int, Inode> inodes_;
  int next_inode_ = 0;
  std::map<std::string, int> live_, disk_;  // by absolute name
  std::set<std::string> seen_;              // names looked at once
  std::map<int, int> open_;                 // open file -> inode
  std::map<int, std::string> open_name_;    // open file -> its name when opened
  std::set<int> append_;                    // files opened to append
  Write in_flight_;
  std::recursive_mutex mutex_;
};
