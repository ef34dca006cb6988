// The file seam: every file zaro opens (the log, the control file, the lists,
// the remarks, labels, backup texts and exports) goes through one small
// interface, so that a test can stand a fault-injecting file system in place
// of the real one (tests/helpers/fault_files.h). The backend is made once and
// handed down: zaro_main takes it, and each concern reaches it through the
// records it is given.
//
// A file is known by the number the backend gave it (a POSIX descriptor for
// the real backend). Failures come back as false or -1 with errno set, as the
// system calls behind them report them.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

enum class FileMode {
  kRead,       // an existing regular file, read only; opened without waiting
               // (a FIFO or a device is refused, never waited on)
  kReadAny,    // anything but a folder (a device, a pipe), read only
  kReadWrite,  // an existing file, read and written
  kCreate,     // read and written, created empty when missing
  kAppend,     // written only at its end, created when missing
  kCreateNew,  // written only, made here with mode 0600: fails (EEXIST) when
               // anything is under the name, a symbolic link too
  kWriteAny,   // written only, an existing device or pipe (not a folder),
               // opened without waiting: a pipe nobody reads fails (ENXIO)
};

enum class LockResult { kLocked, kHeld, kUnsupported };

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The file number, or -1 (errno set). kRead and kReadWrite open only
  // regular files, kReadAny anything but a folder: anything else fails with
  // EISDIR.
  virtual int open(const std::string& path, FileMode mode) = 0;
  // Reads up to n bytes at byte `at`; returns how many (0 at the end), -1 on
  // error. Threads may read one file side by side.
  virtual long read_at(int fd, long long at, void* buf, size_t n) = 0;
  // Writes all n bytes at byte `at` (for kAppend files: at the end, `at`
  // unused). False when the write failed or stopped short (errno ENOSPC for a
  // short one).
  virtual bool write_at(int fd, long long at, const void* buf, size_t n) = 0;
  virtual bool truncate(int fd, long long length) = 0;
  // The file's data and length reach the disk. A device that cannot be synced
  // (EINVAL) counts as synced. One file may be synced on a thread of its own
  // while the calling thread writes or syncs another.
  virtual bool sync(int fd) = 0;
  // A hint: the n bytes written at `at` may begin their way to the disk now,
  // so that a sync later has less to wait for. Nothing is promised of them
  // until that sync; a backend may do nothing.
  virtual void start_writeback(int fd, long long at, size_t n) {
    (void)fd;
    (void)at;
    (void)n;
  }
  // The folder holding `path` reaches the disk: names created, renamed or
  // removed in it since are kept through a power cut only after this.
  virtual bool sync_folder(const std::string& path) = 0;
  // An exclusive lock for as long as the file is open, never waiting.
  virtual LockResult lock(int fd) = 0;
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  virtual bool remove(const std::string& path) = 0;
  // True when path names the file open as fd (under whatever name).
  virtual bool same_file(const std::string& path, int fd) = 0;
  // The permission bits of the open file fd (as chmod takes them).
  virtual bool set_mode(int fd, unsigned mode) = 0;
  // The names in a folder ("." and ".." left out); false when it cannot be read.
  virtual bool folder_names(const std::string& folder, std::vector<std::string>* names) = 0;
  // Length in bytes, -1 on error.
  virtual long long length(int fd) = 0;
  virtual void close(int fd) = 0;
};

// The real file system (POSIX calls).
FileSystem& posix_files();

// A stdio stream over a file of fs ("rb", "wb", "ab" as for fopen; the mode
// must match the way it was opened). Closing the stream closes the file
// unless close_file is false (a file that a FileReplacement ends, say).
// nullptr when no stream can be made (the file is then closed, as
// close_file says).
FILE* file_stream(FileSystem& fs, int fd, const char* mode, bool close_file = true);

// Opens path with mode and makes a stream of it; nullptr (errno set) when
// either fails.
FILE* file_open_stream(FileSystem& fs, const std::string& path, FileMode mode, const char* stdio_mode);
