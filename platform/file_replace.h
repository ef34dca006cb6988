// Replacing a file whole: the new contents are written beside the file under
// a name only this writer makes (created exclusively, never through a
// symbolic link), synced, given the mode the file had (a new one: what the
// umask leaves of 0666), renamed over the file, and the folder synced. Until
// the rename the old file is there whole; after it, the new one. A run that
// fails removes its file; one killed leaves it, and the next replacement of
// the same file removes what such runs left (never the file of a run still
// going: each holds a lock on its file for as long as it writes).
//
// Used for every file written as a whole: backup texts, exports, the
// converters' outputs.
#pragma once
#include <string>

#include "platform/file.h"

class FileReplacement {
 public:
  explicit FileReplacement(FileSystem& files = posix_files()) : files_(files) {}
  ~FileReplacement() { abandon(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Makes the new file beside target (a symbolic link to a file: beside the
  // file it names). A device or a pipe (/dev/stdout, a printer's) cannot be
  // replaced: it is opened and written as it is, without waiting for a
  // reader. False (errno set) when it cannot be made or opened; EINVAL when
  // target is there and is a folder or a socket.
  bool begin(const std::string& target);
  // The new file, open for writing (-1 before begin or after the end).
  int fd() const { return fd_; }
  const std::string& temp_name() const { return temp_; }
  // The file that is replaced (target, or the file its link names).
  const std::string& target() const { return target_; }
  // The new file synced, its mode set, renamed over the target and the
  // folder synced. False (errno set) when any of it failed: the target is
  // then as it was (unless the folder's sync alone failed) and the new file
  // is removed. `step` (when given) names what failed: "write" or "rename".
  bool commit(const char** step = nullptr);
  // The new file closed and removed; the target is left as it was.
  void abandon();

 private:
  FileSystem& files_;
  std::string target_, temp_;
  int fd_ = -1;
  unsigned mode_ = 0644;
  bool device_ = false;  // target written in place
};

// Where a replacement's new file for `target` is made: "NAME.zaro-new-" and
// what makes it unique follow the target's own name in its folder.
std::string replacement_prefix(const std::string& target);

// True when a and b name the same file (device and inode), under whatever
// names; false when either is not there.
bool same_file_names(const std::string& a, const std::string& b);
