#include "zaro/interchange/export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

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
      r.lines.push_back("record " + std::to_string(i) + " (" + all[i][kFieldCall] + "): " + n);
    }
    ++r.exported;
  }
  if (format == Format::kAdx) r.text += adx_footer();
  r.ok = true;
  return r;
}

bool is_log_file(const LogStore& log, const std::string& name) {
  for (int fd : {log.idx_fd, log.dat_fd}) {
    if (fd >= 0 && log.files->same_file(name, fd)) return true;
  }
  return false;
}

bool write_file_whole(FileSystem& files, const std::string& name, const std::string& bytes, std::string* err) {
  struct stat st;
  const bool there = stat(name.c_str(), &st) == 0;
  if (there && !S_ISREG(st.st_mode)) {
    *err = name + " is not a file";
    return false;
  }
  // Beside the file, so that the rename stays within its folder; the process
  // number keeps two runs apart.
  const std::string tmp = name + ".zaro-" + std::to_string(getpid());
  int fd = files.open(tmp, FileMode::kReplace);
  if (fd < 0) {
    *err = name + ": create error: " + std::strerror(errno);
    return false;
  }
  // The new file gets the old one's permissions (a new one those the umask
  // leaves).
  if (there) chmod(tmp.c_str(), st.st_mode & 07777);
  const char* what = "write error";
  bool ok = files.write_at(fd, 0, bytes.data(), bytes.size()) && files.sync(fd);
  int e = errno;
  files.close(fd);
  if (ok) {
    what = "rename error";
    ok = files.rename(tmp, name);
    e = errno;
  }
  if (!ok) {
    *err = name + ": " + what + ": " + std::strerror(e);
    files.remove(tmp);
    return false;
  }
  // The new name reaches the disk with its folder: until then a power cut
  // could bring back the old file, or none.
  if (!files.sync_folder(name)) {
    *err = name + ": write error: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace zaro
