/*
 * Simulates a power cut by keeping a model of the disk beside the real files. Names map to inode
 * numbers twice, in live_ and in disk_: creating, renaming and removing change live_ at once, a
 * folder sync copies the folder's entries to disk_, and a file sync stores the bytes in the inode.
 * Writes, cuts to length, syncs, renames and removals take the lock and ask step() before they
 * touch the real file. Unless the cut is torn, lose_power() rebuilds the real files from this
 * model.
 */
#include "tests/helpers/fault_files.h"

#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The key of the maps: "a" and "./a" must give one name, or a file would be tracked twice.
// Symbolic links are not resolved.
std::string absolute_name(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  return (ec ? fs::path(path) : p).lexically_normal().string();
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::string FaultFiles::folder_of(const std::string& path) { return fs::path(path).parent_path().string(); }

// Called with mutex_ held. The hook runs before the cut is tested, so it also sees the number of
// the failing step; with cut_at_ 3, steps 0 to 2 succeed and the fourth change fails.
bool FaultFiles::step() {
  if (dead_) {
    errno = EIO;
    return false;
  }
  long n = steps_++;
  if (before_step) before_step(n);
  if (n == cut_at_) {
    dead_ = true;
    errno = EIO;
    return false;
  }
  return true;
}

int FaultFiles::inode_of(const std::string& name) {
  // A name is looked up on the real disk only the first time. Even a missing one is remembered in
  // seen_, so that lose_power() can unlink it if it was created but its folder never synced.
  if (seen_.insert(name).second && exists(name)) {
    // There before this wrapper saw it: on the disk as it is.
    int id = next_inode_++;
    inodes_[id].synced = contents(name);
    live_[name] = disk_[name] = id;
  }
  auto it = live_.find(name);
  return it == live_.end() ? -1 : it->second;
}

int FaultFiles::open(const std::string& path, FileMode mode) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  // Reads change nothing; a device or a pipe is not on the disk.
  if (mode == FileMode::kRead || mode == FileMode::kReadAny || mode == FileMode::kWriteAny) {
    return base_.open(path, mode);
  }
  const std::string name = absolute_name(path);
  // Must come before the real open, which may create or empty the file: the old bytes are read
  // here.
  int id = inode_of(name);
  const bool made = id < 0 && mode != FileMode::kReadWrite;
  if (made && !step()) return -1;
  // Reached with the power off when the file already exists, since that case takes no step above.
  if (dead_) {
    // Nothing more is written: a file opened to be changed cannot be.
    errno = EIO;
    return -1;
  }
  int fd = base_.open(path, mode);
  if (fd < 0) return fd;
  if (made) {
    id = next_inode_++;
    inodes_[id].synced.clear();
    // Only live_ learns the new name; disk_ gets it at the next sync_folder().
    live_[name] = id;
  }
  open_[fd] = id;
  open_name_[fd] = name;
  if (mode == FileMode::kAppend) append_.insert(fd);
  return fd;
}

bool FaultFiles::write_at(int fd, long long at, const void* buf, size_t n) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  // Read before step(), which advances steps_ and sets dead_.
  const bool in_flight = !dead_ && steps_ == cut_at_;
  if (!step()) {
    if (in_flight && torn_) {
      const long long len = base_.length(fd);
      if (append_.count(fd)) at = len;
      const long long end = at + static_cast<long long>(n);
      long long keep = 0;
      if (at < len) {
        // Rewritten in place: the whole sectors before the last boundary
        // inside the rewritten part, and nothing after them.
        const long long boundary = (end < len ? end : len) / 4096 * 4096;
        // With len 9000, 10000 bytes written at 4000 have their last boundary at 8192, so 4192 are
        // kept; 200 bytes at 100 reach no boundary and nothing is kept.
        keep = boundary > at ? boundary - at : 0;
      } else {
        keep = static_cast<long long>(n) / 2;  // past the end: half of it
      }
      if (keep > 0) base_.write_at(fd, at, buf, static_cast<size_t>(keep));
      in_flight_ = {open_name_[fd], at, std::string(static_cast<const char*>(buf), n)};
      errno = EIO;
    }
    return false;
  }
  return base_.write_at(fd, at, buf, n);
}

bool FaultFiles::truncate(int fd, long long length) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  if (!step()) return false;
  return base_.truncate(fd, length);
}

bool FaultFiles::sync(int fd) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  if (!step()) return false;
  if (!base_.sync(fd)) return false;
  auto it = open_.find(fd);
  // Looked up by inode and not by open_name_, as the file may have been renamed since it was
  // opened. With no live name left, the synced bytes stay as they were.
  if (it != open_.end()) {
    // The file's bytes, read under a live name of it.
    for (auto& [name, id] : live_) {
      if (id == it->second) {
        inodes_[id].synced = contents(name);
        break;
      }
    }
  }
  return true;
}

bool FaultFiles::sync_folder(const std::string& path) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  if (!step()) return false;
  if (!base_.sync_folder(path)) return false;
  // The path names an entry, and the folder that holds it is the one synced.
  const std::string folder = folder_of(absolute_name(path));
  for (const std::string& name : seen_) {
    if (folder_of(name) != folder) continue;
    auto it = live_.find(name);
    if (it == live_.end()) {
      disk_.erase(name);
    } else {
      disk_[name] = it->second;
    }
  }
  return true;
}

bool FaultFiles::rename(const std::string& from, const std::string& to) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  const std::string a = absolute_name(from), b = absolute_name(to);
  int id = inode_of(a);
  // Takes in the target's old bytes before they are replaced, so that a cut before the folder sync
  // can bring them back.
  inode_of(b);
  if (!step()) return false;
  if (!base_.rename(from, to)) return false;
  live_.erase(a);
  if (id >= 0) live_[b] = id;
  return true;
}

bool FaultFiles::remove(const std::string& path) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  const std::string name = absolute_name(path);
  inode_of(name);
  if (!step()) return false;
  if (!base_.remove(path)) return false;
  live_.erase(name);
  return true;
}

void FaultFiles::close(int fd) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  // Forgotten before the real close, after which the number may be given to another file.
  open_.erase(fd);
  open_name_.erase(fd);
  append_.erase(fd);
  base_.close(fd);
}

void FaultFiles::lose_power() {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  for (auto& [fd, id] : open_) base_.close(fd);
  open_.clear();
  open_name_.clear();
  append_.clear();
  // After a torn cut the real files already stand as the power failure left them.
  if (!torn_) {
    for (const std::string& name : seen_) {
      auto it = disk_.find(name);
      if (it == disk_.end()) {
        unlink(name.c_str());
        continue;
      }
      std::ofstream out(name, std::ios::binary | std::ios::trunc);
      const std::string& data = inodes_[it->second].synced;
      out.write(data.data(), static_cast<std::streamsize>(data.size()));
    }
  }
  // The model starts empty, so files met from now on count as on the disk. in_flight_ is kept for
  // the test to read.
  inodes_.clear();
  live_.clear();
  disk_.clear();
  seen_.clear();
  next_inode_ = 0;
  steps_ = 0;
  cut_at_ = -1;
  dead_ = false;
}
