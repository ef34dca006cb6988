// Replacing a file whole through the file seam.
#include "platform/file_replace.h"

#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The umask, read without changing it (umask() sets it, and another thread
// might create a file in between).
unsigned current_umask() {
  unsigned mask = 022;
  if (FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
    }
    std::fclose(f);
  }
  return mask & 0777;
}

void split(const std::string& path, std::string* folder, std::string* base) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *base = path;
  } else {
    *folder = slash == 0 ? "/" : path.substr(0, slash);
    *base = path.substr(slash + 1);
  }
}

std::string join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// True when process pid may still be running (a number this system has).
bool process_alive(long pid) {
  if (pid <= 0 || pid > INT_MAX) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Removes the new files that replacements of this target left behind when
// they were killed: those whose process is gone and whose lock nobody holds.
void remove_leftovers(FileSystem& files, const std::string& folder, const std::string& base) {
  const std::string prefix = base + ".zaro-new-";
  std::vector<std::string> names;
  if (!files.folder_names(folder, &names)) return;
  for (const std::string& name : names) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
    if (end == name.c_str() + prefix.size() || *end != '-') continue;  // not a name this writer makes
    if (pid == static_cast<long>(getpid()) || process_alive(pid)) continue;
    const std::string path = join(folder, name);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    int fd = files.open(path, FileMode::kRead);
    if (fd < 0) continue;
    if (files.lock(fd) != LockResult::kHeld) files.remove(path);
    files.close(fd);
  }
}

}  // namespace

std::string replacement_prefix(const std::string& target) { return target + ".zaro-new-"; }

bool same_file_names(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool FileReplacement::begin(const std::string& target) {
  abandon();
  target_ = target;
  // A link is kept: the file it names is the one replaced, in its folder.
  struct stat st;
  if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(target.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
  }
  device_ = false;
  if (stat(target_.c_str(), &st) == 0) {
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
      device_ = true;
      fd_ = files_.open(target_, FileMode::kWriteAny);
      return fd_ >= 0;
    }
    if (!S_ISREG(st.st_mode)) {
      errno = EINVAL;
      return false;
    }
    mode_ = st.st_mode & 07777;
  } else {
    mode_ = 0666 & ~current_umask();
  }
  std::string folder, base;
  split(target_, &folder, &base);
  if (base.empty()) {
    errno = EISDIR;
    return false;
  }
  remove_leftovers(files_, folder, base);
  // The process number tells a later run whether this one still runs; the
  // random part keeps two writers of one process apart, and the name
  // unguessable.
  for (int attempt = 0; attempt < 16; ++attempt) {
    unsigned long long r = 0;
    if (getrandom(&r, sizeof r, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof r)) {
      r = static_cast<unsigned long long>(std::rand()) * 0x9E3779B97F4A7C15ULL ^ static_cast<unsigned long long>(attempt);
    }
    char tail[64];
    std::snprintf(tail, sizeof tail, ".zaro-new-%ld-%016llx", static_cast<long>(getpid()), r);
    temp_ = join(folder, base + tail);
    fd_ = files_.open(temp_, FileMode::kCreateNew);
    if (fd_ >= 0) break;
    if (errno != EEXIST) break;
  }
  if (fd_ < 0) {
    int e = errno;
    temp_.clear();
    errno = e;
    return false;
  }
  files_.lock(fd_);  // (a file system without locks: the process number alone tells)
  return true;
}

bool FileReplacement::commit(const char** step) {
  const char* failed = "write";
  if (fd_ < 0) {
    if (step) *step = failed;
    errno = EBADF;
    return false;
  }
  if (device_) {
    bool synced = files_.sync(fd_);  // (a device that cannot be synced counts as synced)
    int e = errno;
    files_.close(fd_);
    fd_ = -1;
    if (!synced && step) *step = failed;
    errno = e;
    return synced;
  }
  bool ok = files_.sync(fd_);
  // A file system without modes (EPERM) keeps the file as it makes it.
  if (ok) files_.set_mode(fd_, mode_);
  if (ok) {
    failed = "rename";
    // Renamed while still open (and locked): no later run can take it for
    // a leftover in between.
    ok = files_.rename(temp_, target_);
  }
  int e = errno;
  files_.close(fd_);
  fd_ = -1;
  if (!ok) {
    files_.remove(temp_);
    temp_.clear();
    if (step) *step = failed;
    errno = e;
    return false;
  }
  temp_.clear();
  // The new name reaches the disk with its folder: until then a power cut
  // could bring back the old file.
  if (!files_.sync_folder(target_)) {
    if (step) *step = "write";
    return false;
  }
  return true;
}

void FileReplacement::abandon() {
  if (fd_ >= 0) {
    files_.close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    int e = errno;
    files_.remove(temp_);
    errno = e;
    temp_.clear();
  }
}
