/*
 * Carries out the two switch runs, export and import, from the file name to the closing summary.
 * Each checks the name, settles format and zone, hands the work to export_log or import_text, then
 * prints the report and speaks the result. The checks go through refuse(), which does not return,
 * so the code after one can rely on it having passed. All printed text passes through line(),
 * which escapes it, and stdout is flushed before each program_exit.
 */
#include "zaro/interchange_run.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp932.h"
#include "common/dos_path.h"
#include "common/text_clean.h"
#include "platform/file.h"
#include "zaro/program_exit.h"
#include "platform/speech.h"
#include "platform/whole_file.h"
#include "zaro/interchange/export.h"
#include "zaro/interchange/import.h"
#include "zaro/interchange/station_time.h"
#include "zaro/log_store.h"
#include "zaro/run_files.h"
#include "zaro/texts.h"

namespace zaro {
namespace {

// One line of the run's report. What a file or a log holds goes into these
// lines; its control bytes are written escaped ("\x1b"), so that no byte of
// theirs acts on the terminal.
void line(const std::string& text) {
  const std::string shown = text_escaped_utf8(text);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fputc('\n', stdout);
}

// A message the operator must hear, and its line; then the end of the run.
[[noreturn]] void refuse(const char* spoken, const std::string& text) {
  speak(spoken);
  line("zaro: " + text);
  // Flushed here so that the line is out however program_exit ends the run.
  std::fflush(stdout);
  program_exit(1);
}

void print_lines(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) line(cp932_to_locale(l));
}

void set_zone(const Config& cfg, StationZone* zone) {
  std::string err;
  // Since refuse() does not come back, a caller that gets past set_zone has a usable zone. Both
  // runs call it before they write anything.
  if (!zone->set(cfg.timezone, &err)) refuse(text::kNoZone, err + "; the log is unchanged, nothing written");
}

std::string now_utc() {
  std::time_t t = std::time(nullptr);
  struct tm u;
  // gmtime_r keeps the stamp in UTC whatever the process's zone. The form is "20270101 000000";
  // tm_year counts from 1900 and tm_mon from 0.
  gmtime_r(&t, &u);
  char b[32];
  std::snprintf(b, sizeof b, "%04d%02d%02d %02d%02d%02d", u.tm_year + 1900, u.tm_mon + 1, u.tm_mday, u.tm_hour,
                u.tm_min, u.tm_sec);
  return b;
}

// The whole file, its name matched without regard to letter case as DOS did.
bool read_named(FileSystem& files, const std::string& name, WholeFile* out, size_t most = SIZE_MAX) {
  int fd = files.open(dos_find(name), FileMode::kReadAny);  // a pipe too
  return fd >= 0 && read_whole(files, fd, out, most);
}

}  // namespace

void export_run(State& s, const char* file_name) {
  const std::string name = file_name;
  // An export replaces the named file, so a name that run_file_named recognises is refused before
  // anything else is done.
  if (std::string which = run_file_named(s, name); !which.empty()) {
    refuse(text::kOwnFile, name + " is " + which + "; the log is unchanged, nothing written");
  }
  Format format = format_of_name(name);
  if (format == Format::kUnknown) {
    refuse(text::kNoFormat, name + ": the format follows the file's extension: .adi, .adx or .csv; nothing written");
  }
  StationZone zone;
  set_zone(s.cfg, &zone);
  // The whole text is built in memory first; if reading the log fails, the target file has not
  // been touched.
  ExportResult r = export_log(s.log, format, zone, now_utc());
  if (!r.ok) refuse(text::kCannotRead, r.error + "; nothing written");
  std::string err;
  if (!write_file_whole(*s.files, name, r.text, &err)) refuse(text::kCannotWrite, err + "; " + name + " is as it was");
  print_lines(r.lines);
  std::string summary = std::to_string(r.exported) + " records exported to " + name + " (" + format_name(format) +
                        (format == Format::kCsv ? ", times J in " : ", times in UTC from ") + zone.name() + ")";
  // Only an .adi export mentions the texts left out, and only when there are some.
  if (format == Format::kAdi && r.adx_only_texts > 0) {
    summary += "; " + std::to_string(r.adx_only_texts) + " texts that are not ASCII left out: texts only in .adx";
  }
  line(summary);
  std::fflush(stdout);
  speakf(text::kExported, static_cast<int>(r.exported));
  program_exit(1);
}

void import_run(State& s, const char* file_name) {
  const std::string name = file_name;
  if (is_log_file(s.log, name)) {
    refuse(text::kOwnFile, name + " is a file of the log itself; the log is unchanged");
  }
  WholeFile file;
  if (!read_named(*s.files, name, &file, kMostImportBytes)) {
    refuse(text::kCannotRead, name + " cannot be read; the log is unchanged");
  }
  // Going past the limit is told by this flag and not by a failed read, so it gets its own
  // message. The shift by 20 turns bytes into whole MB.
  if (file.past_most) {
    refuse(text::kCannotRead, name + " is larger than " + std::to_string(kMostImportBytes >> 20) +
                                  " MB, more than a log of " + std::to_string(kMaxRecords) +
                                  " records takes; the log is unchanged");
  }
  // A view, not a copy: file has to stay alive until import_text has returned.
  const std::string_view bytes = file.bytes();
  const Format by_name = format_of_name(name);
  // The extension's format is passed in along with the bytes, and by_name is kept so that the
  // summary can tell when the content decided otherwise.
  Format format = format_of_text(bytes, by_name);
  if (format == Format::kUnknown) {
    refuse(text::kNoFormat, name + " is not ADIF (.adi), ADX (.adx) or the Japanese logger's CSV (.csv); the log is unchanged");
  }
  StationZone zone;
  set_zone(s.cfg, &zone);
  ImportResult r = import_text(s.log, bytes, format, zone);
  // Two kinds of failure are kept apart. With ok false the log is unchanged and the run is
  // refused; with ok true and an error text, a write failed part-way and the records added before
  // it remain, so that case must not claim an unchanged log.
  if (!r.ok) refuse(text::kCannotRead, name + " (" + format_name(format) + "): " + r.error + "; the log is unchanged");
  print_lines(r.lines);
  if (r.lines_left_out > 0) line("... and " + std::to_string(r.lines_left_out) + " lines more of the same kind");
  if (!r.error.empty()) {
    // A write failed on the way: what was written stays, the rest is said.
    line("zaro: " + r.error + "; " + std::to_string(r.added) + " records were added before it");
    std::fflush(stdout);
    speak(text::kWriteError);
    program_exit(1);
  }
  // The format read, and whether the content named it over the extension.
  std::string read_as = format_name(format);
  if (format != by_name) read_as += std::string(", by its content");
  std::string summary = name + " (" + read_as + "): " + std::to_string(r.records) + " records: " +
                        std::to_string(r.added) + " added, " + std::to_string(r.confirmed) + " confirmed, " +
                        std::to_string(r.already) + " already in the log, " + std::to_string(r.refused) + " refused";
  // Records that found no room are counted apart from the refused ones, and the import still ends
  // with its normal summary.
  if (r.not_fitted > 0) {
    summary += "; " + std::to_string(r.not_fitted) + " did not fit: the log holds at most " +
               std::to_string(kMaxRecords) + " records";
  }
  line(summary);
  std::fflush(stdout);
  // The full log is announced first, then the counts of what was added and confirmed; the printed
  // summary is already out by then.
  if (r.not_fitted > 0) speak(log_full_text());
  speakf(text::kImported, static_cast<int>(r.added), static_cast<int>(r.confirmed));
  program_exit(1);
}

}  // namespace zaro
