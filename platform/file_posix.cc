// The file seam on POSIX calls, and stdio streams over any backend.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file.h"

namespace {

// The class adds no fields of its own, so one instance can serve all callers. read_at and write_at
// take the position as an argument, which leaves each caller to keep its own place in the file, as
// Stream below does.
class PosixFiles : public FileSystem {
 public:
  int open(const std::string& path, FileMode mode) override {
    int flags = O_CLOEXEC;
    switch (mode) {
      // A FIFO without a writer, or a device, would keep the open (or the
      // first read) waiting: opened without waiting, looked at, and only a
      // regular file is read.
      case FileMode::kRead: flags |= O_RDONLY | O_NONBLOCK; break;
      case FileMode::kReadAny: flags |= O_RDONLY; break;
      case FileMode::kReadWrite: flags |= O_RDWR; break;
      // There is no O_TRUNC: an existing file keeps its contents until the caller writes over them
      // or calls truncate.
      case FileMode::kCreate: flags |= O_RDWR | O_CREAT; break;
      case FileMode::kAppend: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
      // O_EXCL fails with EEXIST when anything has the name, even a link that leads nowhere;
      // FileReplacement::begin then tries another name.
      case FileMode::kCreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW; break;
      case FileMode::kWriteAny: flags |= O_WRONLY | O_NONBLOCK; break;
    }
    // The permissions count only when the call creates a file, and the umask is taken from them:
    // 0666 under umask 022 gives 0644. A kCreateNew file starts closed to other users until
    // set_mode gives it its final mode.
    int fd = ::open(path.c_str(), flags, mode == FileMode::kCreateNew ? 0600 : 0666);
    if (fd < 0) return -1;
    if (mode == FileMode::kRead || mode == FileMode::kReadWrite || mode == FileMode::kReadAny) {
      // A directory opens for reading but holds no text or records.
      struct stat st;
      // The open descriptor is examined, not the path, so the file checked is the one that will be
      // read even if the name is given to another meanwhile.
      bool refused = fstat(fd, &st) != 0 || (mode == FileMode::kReadAny ? S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode));
      if (refused) {
        ::close(fd);
        errno = EISDIR;
        return -1;
      }
      if (mode == FileMode::kRead) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    if (mode == FileMode::kWriteAny) {
      struct stat st;
      if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
      }
      // write_at takes EAGAIN for a failure, so later writes must wait for room instead.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
  }

  // Short reads are joined until n bytes are there or the file ends. Asked for 10 bytes at 100
  // with 4 left, it gets 4, then 0 at 104, and returns 4.
  long read_at(int fd, long long at, void* buf, size_t n) override {
    size_t got = 0;
    while (got < n) {
      ssize_t r = pread(fd, static_cast<char*>(buf) + got, n - got, static_cast<off_t>(at + static_cast<long long>(got)));
      // A file that cannot seek (a pipe) is read in order, where it stands.
      if (r < 0 && errno == ESPIPE) r = ::read(fd, static_cast<char*>(buf) + got, n - got);
      if (r < 0 && errno == EINTR) continue;
      // Bytes already read are handed over first; only a call that got nothing reports the error.
      if (r < 0) return got > 0 ? static_cast<long>(got) : -1;
      if (r == 0) break;
      got += static_cast<size_t>(r);
    }
    return static_cast<long>(got);
  }

  // True means all n bytes were written; after false, some of them may already be in the file. On
  // a descriptor opened with O_APPEND, `at` is ignored and the bytes go to the end.
  bool write_at(int fd, long long at, const void* buf, size_t n) override {
    const bool append = (fcntl(fd, F_GETFL) & O_APPEND) != 0;
    const char* p = static_cast<const char*>(buf);
    size_t done = 0;
    while (done < n) {
      ssize_t w = append ? ::write(fd, p + done, n - done)
                         : pwrite(fd, p + done, n - done, static_cast<off_t>(at + static_cast<long long>(done)));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        // A write of 0 bytes sets no errno, so the caller is given one to report.
        if (w == 0) errno = ENOSPC;
        return false;
      }
      done += static_cast<size_t>(w);
    }
    return true;
  }

  bool truncate(int fd, long long length) override { return ftruncate(fd, static_cast<off_t>(length)) == 0; }

  // EINVAL means the descriptor cannot be synced at all, as with some devices, and counts as
  // success; FileReplacement::commit relies on this.
  bool sync(int fd) override { return fdatasync(fd) == 0 || errno == EINVAL; }
  void start_writeback(int fd, long long at, size_t n) override {
    sync_file_range(fd, at, static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE);  // (a hint: a failure shows at the sync)
  }

  bool sync_folder(const std::string& path) override {
    size_t slash = path.rfind('/');
    // Takes the path of a file and finds its folder: "a/b" gives "a", "/b" gives "/", and "b"
    // gives ".".
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems cannot sync a folder; their names are as safe as they get.
    bool ok = fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
  }

  // The lock belongs to this opening of the file, so a second open in the same process also finds
  // it held. It ends when the descriptor and its duplicates are closed.
  LockResult lock(int fd) override {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return LockResult::kLocked;
    return errno == EWOULDBLOCK ? LockResult::kHeld : LockResult::kUnsupported;
  }

  bool rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0;
  }

  bool remove(const std::string& path) override { return unlink(path.c_str()) == 0; }

  // Inode numbers are unique only within one device, so both must match. Links in path are
  // followed.
  bool same_file(const std::string& path, int fd) override {
    struct stat a, b;
    return stat(path.c_str(), &a) == 0 && fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  }

  bool set_mode(int fd, unsigned mode) override { return fchmod(fd, static_cast<mode_t>(mode)) == 0; }

  bool folder_names(const std::string& folder, std::vector<std::string>* names) override {
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return false;
    names->clear();
    while (struct dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names->emplace_back(e->d_name);
    }
    closedir(d);
    return true;
  }

  long long length(int fd) override {
    struct stat st;
    if (fstat(fd, &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
  }

  void close(int fd) override { ::close(fd); }
};

// A stream's cookie: the file, and where the stream stands in it.
struct Stream {
  FileSystem* fs;
  int fd;
  long long pos;
  bool close_file;
};

ssize_t stream_read(void* c, char* buf, size_t n) {
  Stream* s = static_cast<Stream*>(c);
  long r = s->fs->read_at(s->fd, s->pos, buf, n);
  if (r < 0) return -1;
  s->pos += r;
  return r;
}

ssize_t stream_write(void* c, const char* buf, size_t n) {
  Stream* s = static_cast<Stream*>(c);
  if (!s->fs->write_at(s->fd, s->pos, buf, n)) return -1;
  s->pos += static_cast<long long>(n);
  return static_cast<ssize_t>(n);
}

int stream_seek(void* c, off64_t* off, int whence) {
  Stream* s = static_cast<Stream*>(c);
  // A length of -1 makes base negative, so a failed SEEK_END is refused below. From position 100,
  // SEEK_CUR with -20 gives 80.
  long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->fs->length(s->fd);
  if (base < 0 || base + *off < 0) {
    errno = EINVAL;
    return -1;
  }
  s->pos = base + *off;
  *off = s->pos;
  return 0;
}

// Runs from fclose and frees the cookie, so the Stream must not be used afterwards.
int stream_close(void* c) {
  Stream* s = static_cast<Stream*>(c);
  if (s->close_file) s->fs->close(s->fd);
  delete s;
  return 0;
}

}  // namespace

FileSystem& posix_files() {
  static PosixFiles files;
  return files;
}

FILE* file_stream(FileSystem& fs, int fd, const char* mode, bool close_file) {
  Stream* s = new Stream{&fs, fd, 0, close_file};
  if (mode[0] == 'a') s->pos = fs.length(fd);
  cookie_io_functions_t io = {stream_read, stream_write, stream_seek, stream_close};
  FILE* f = fopencookie(s, mode, io);
  // Without a stream, stream_close will never run, so the cookie, and the file if it was handed
  // over, are released here.
  if (!f) {
    if (close_file) fs.close(fd);
    delete s;
  }
  return f;
}

FILE* file_open_stream(FileSystem& fs, const std::string& path, FileMode mode, const char* stdio_mode) {
  int fd = fs.open(path, mode);
  if (fd < 0) return nullptr;
  return file_stream(fs, fd, stdio_mode);
}
