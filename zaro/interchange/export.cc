#include "zaro/interchange/export.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/file_replace.h"
#include "zaro/interchange/adif.h"
#include "zaro/interchange/adx.h"
#include "zaro/interchange/contact_map.h"
#include "zaro/interchange/export_text.h"
#include "zaro/interchange/ja_csv.h"
#include "zaro/interchange/log_records.h"

namespace zaro {

ExportResult export_log(const LogStore& log, Format format, const StationZone& zone, const std::string& created_utc) {
  ExportResult r;
  if (format == Format::kAdi) r.text = adi_header(created_utc);
  if (format == Format::kAdx) r.text = adx_header(created_utc);
  // Each record is written into the text as it is read, a block at a time.
  TextOut out(&r.text);
  const size_t per_record = format == Format::kCsv ? 120 : format == Format::kAdi ? 600 : 1200;
  out.reserve(r.text.size() + static_cast<size_t>(log.count) * per_record);
  AdiRecordOut adi(&out);
  AdxRecordOut adx(&out);
  std::vector<std::string> notes;
  bool ok = log_records_scan(
      log,
      [&](const LogTextViews& t) {
        notes.clear();
        if (format == Format::kCsv) {
          ja_csv_line(t, &out, &notes);
        } else if (format == Format::kAdi) {
          r.adx_only_texts += contact_fields(t, zone, &adi, &notes);
          adi.end_record();
        } else {
          adx.begin_record();
          contact_fields(t, zone, &adx, &notes);
          adx.end_record();
        }
        for (const std::string& n : notes) {
          r.lines.push_back("record " + std::to_string(r.exported) + " (" + std::string(t[kFieldCall]) + "): " + n);
        }
        ++r.exported;
      },
      &r.error);
  out.done();
  if (!ok) {
    std::string error = std::move(r.error);
    r = ExportResult();
    r.error = std::move(error);
    return r;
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
  // Written beside the file under a name nothing else holds, and renamed
  // over it once whole on the disk: the old file stays whole until then.
  FileReplacement out(files);
  if (!out.begin(name)) {
    *err = errno == EINVAL ? name + " is not a file" : name + ": create error: " + std::strerror(errno);
    return false;
  }
  if (!files.write_at(out.fd(), 0, bytes.data(), bytes.size())) {
    *err = name + ": write error: " + std::strerror(errno);
    return false;  // (the new file is removed as out ends)
  }
  const char* step = "write";
  if (!out.commit(&step)) {
    *err = name + ": " + step + " error: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace zaro
