#include "zaro/interchange/export.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "zaro/interchange/adif.h"
#include "zaro/interchange/adx.h"
#include "zaro/interchange/contact_map.h"
#include "zaro/interchange/ja_csv.h"
#include "zaro/interchange/log_records.h"

namespace zaro {

ExportResult export_log(const LogStore& log, Format format, const StationZone& zone, const std::string& created_utc) {
  ExportResult r;
  std::vector<LogTexts> all;
  if (!log_records_read(log, &all, &r.error)) return r;
  if (format == Format::kAdi) r.text = adi_header(created_utc);
  if (format == Format::kAdx) r.text = adx_header(created_utc);
  r.text.reserve(all.size() * (format == Format::kCsv ? 100 : 700));
  for (size_t i = 0; i < all.size(); ++i) {
    std::vector<std::string> notes;
    if (format == Format::kCsv) {
      r.text += ja_csv_line(all[i], zone, &notes);
    } else {
      ExportedContact e = contact_to_adif(all[i], zone);
      AdifRecord rec;
      rec.fields = std::move(e.fields);
      if (format == Format::kAdi) {
        adi_append_record(rec, &r.text);
        r.adx_only_texts += e.adx_only_texts;
      } else {
        adx_append_record(rec, &r.text);
      }
      notes = std::move(e.notes);
    }
    for (const std::string& n : notes) {
      r.lines.push_back("record " + std::to_string(i) + " (" + all[i][F_CALL] + "): " + n);
    }
    ++r.exported;
  }
  if (format == Format::kAdx) r.text += adx_footer();
  r.ok = true;
  return r;
}

bool is_log_file(const LogStore& log, const std::string& name) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return false;
  for (int fd : {log.idx_fd, log.dat_fd}) {
    struct stat ls;
    if (fd >= 0 && fstat(fd, &ls) == 0 && ls.st_dev == st.st_dev && ls.st_ino == st.st_ino) return true;
  }
  return false;
}

bool write_file_whole(const std::string& name, const std::string& bytes, std::string* err) {
  struct stat st;
  if (stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    *err = name + " is not a file";
    return false;
  }
  std::string tmp = name + ".zaro-XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) {
    *err = name + ": create error: " + std::strerror(errno);
    return false;
  }
  // The new file gets the old one's permissions, or the usual ones.
  mode_t mode = 0666;
  if (stat(name.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  fchmod(fd, mode);
  size_t at = 0;
  while (at < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *err = name + ": write error: " + std::strerror(n < 0 ? errno : ENOSPC);
      close(fd);
      unlink(tmp.c_str());
      return false;
    }
    at += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0 && errno != EINVAL) {
    *err = name + ": write error: " + std::strerror(errno);
    close(fd);
    unlink(tmp.c_str());
    return false;
  }
  close(fd);
  if (rename(tmp.c_str(), name.c_str()) != 0) {
    *err = name + ": " + std::strerror(errno);
    unlink(tmp.c_str());
    return false;
  }
  // The rename itself reaches the disk with its directory.
  std::string dir = name.find('/') == std::string::npos ? "." : name.substr(0, name.rfind('/') + 1);
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

}  // namespace zaro
