// The QSL label: eight lines for the card of the current record, with three
// free lines from the remarks file ZARO.RMK, appended to ZARO.TAC (a DOS text
// file: CR LF line ends) or sent to the printer (LF alone) as one job.
#include "zaro/qsl_label.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "common/dos_path.h"
#include "common/dos_text.h"
#include "common/field.h"
#include "common/text_clean.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/printer.h"
#include "platform/speech.h"
#include "zaro/log_store.h"
#include "zaro/state.h"
#include "zaro/texts.h"

namespace zaro {
namespace {

const char kRemarksFile[] = "ZARO.RMK";
const char kLabelFile[] = "ZARO.TAC";

// Appends the label to the open label file in DOS text form. On a failed
// write the file is cut back to where it was, so no half label stays.
bool append_label(FileSystem& files, bool sync, int fd, const std::string& label) {
  const long long size = files.length(fd);
  std::string dos;
  dos.reserve(label.size() + 16);
  for (char c : label) {
    if (c == '\n') dos.push_back('\r');
    dos.push_back(c);
  }
  bool ok = files.write_at(fd, size, dos.data(), dos.size());
  // A device (a printer port behind the name) cannot be synced, and need not be.
  if (ok && sync && !files.sync(fd)) ok = false;
  if (!ok && size >= 0 && !files.truncate(fd, size)) {
    // Nothing more can be done: the failure is reported all the same.
  }
  return ok;
}

// Polls the job until it ends or ms have passed (ms < 0: until it ends).
PrinterJob::Status await_job(PrinterJob& job, int ms) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  PrinterJob::Status st;
  while ((st = job.poll()) == PrinterJob::kRunning && (ms < 0 || Clock::now() < until)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return st;
}

void labels_between_keys(void* labels) { static_cast<LabelJobs*>(labels)->check(); }

}  // namespace

LabelJobs::~LabelJobs() {
  if (hooks_) con_remove_key_hooks(hooks_);
}

void LabelJobs::add(std::unique_ptr<PrinterJob> job) {
  jobs_.push_back(std::move(job));
  if (hooks_) return;
  KeyHooks h;
  h.before_wait = labels_between_keys;
  h.while_waiting = labels_between_keys;
  h.ctx = this;
  h.every_ms = 200;
  hooks_ = con_add_key_hooks(h);
}

void LabelJobs::check() {
  for (size_t i = 0; i < jobs_.size();) {
    PrinterJob::Status st = jobs_[i]->poll();
    if (st == PrinterJob::kRunning) {
      ++i;
      continue;
    }
    jobs_.erase(jobs_.begin() + static_cast<long>(i));
    // Said between keys, it answers no key: F9 repeats the last key's answer.
    speak_aside(st == PrinterJob::kPrinted ? text::kMade : text::kPrinterError);
  }
  if (jobs_.empty() && hooks_) {
    con_remove_key_hooks(hooks_);
    hooks_ = 0;
  }
}

void remarks_take_line(const std::string& line, const char* frq, RemarksValues* v) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return;  // not an entry
  std::string value = line.substr(eq + 1);
  // A control byte of the file would act on the printer or the label's
  // reader: it becomes a blank.
  text_blank_controls(&value);
  const size_t n = std::strlen(frq);
  if (line.find("REMARKS") != std::string::npos) {
    v->remarks = value;
  } else if (line.find("MEMO") != std::string::npos) {
    v->memo = value;
  } else if (starts_with_icase(line.data(), line.size(), frq, n)) {
    v->band = value;
  }
}

bool remarks_read(FILE* f, const char* frq, RemarksValues* v) {
  std::string line;
  while (dos_read_line(f, line)) remarks_take_line(line, frq, v);
  return !std::ferror(f);
}

void split_frq_mode(const char* frq_mode, char* freq, char* mode) {
  const char* cut = std::strchr(frq_mode, '_');
  if (!cut) cut = std::strchr(frq_mode, ' ');
  if (!cut) {
    std::strcpy(freq, frq_mode);
    mode[0] = '\0';
    return;
  }
  const size_t n = static_cast<size_t>(cut - frq_mode);
  std::memcpy(freq, frq_mode, n);
  freq[n] = '\0';
  std::strcpy(mode, cut + 1);
}

std::string label_text(const LogStore& log, const RemarksValues& v) {
  char call[33], date[33], time[33], frq[33], hrs[33];
  record_field_get(log, kFieldCall, call);
  record_field_get(log, kFieldDate, date);
  record_field_get(log, kFieldTime, time);
  record_field_get(log, kFieldFrq, frq);
  record_field_get(log, kFieldHrs, hrs);
  // A control byte that a log of an earlier version holds would act on the
  // printer: a blank on the label.
  for (char* t : {call, date, time, frq, hrs}) {
    for (char* p = t; *p; ++p) {
      if (text_is_control(static_cast<unsigned char>(*p))) *p = ' ';
    }
  }
  char freq[33], mode[33];
  split_frq_mode(frq, freq, mode);
  std::string s;
  s += " TO RADIO: ";
  s += call;
  s += "  (CONFIRMING OUR QSO)\nDATE/TIME: ";
  s += date;
  s += " ";
  s += time;
  s += "_JST\n     2WAY: ";
  s += freq;
  s += "MHz ";
  s += mode;
  s += "  RS: ";
  s += hrs;
  s += "\n";
  s += v.band + "\n" + v.remarks + "\n" + v.memo + "\n\n\n";
  return s;
}

int qsl_label(State& s, bool printer) {
  RemarksValues values;
  FileSystem& files = *s.files;
  FILE* rmk = file_open_stream(files, dos_find(kRemarksFile), FileMode::kRead, "rb");  // never waited on
  if (!rmk) {
    speak(text::kNoRemarks);
    return 1;
  }
  char frq[33];
  record_field_get(s.log, kFieldFrq, frq);
  const bool read_ok = remarks_read(rmk, frq, &values);
  std::fclose(rmk);
  if (!read_ok) {
    // A remarks file that cannot be read (a directory, a read error) gives no label.
    speak(text::kNoRemarks);
    return 1;
  }
  int tac = -1;
  if (!printer) {
    tac = files.open(kLabelFile, FileMode::kAppend);
    if (tac < 0) {
      speak(text::kLabelOpenError);
      return 1;
    }
  }

  log_read_entry(s.log, s.log.current);
  log_read_record(s.log, s.log.current);
  const std::string label = label_text(s.log, values);

  bool ok;
  if (printer) {
    auto job = std::make_unique<PrinterJob>();
    ok = job->start(label.data(), label.size());
    PrinterJob::Status st = ok ? await_job(*job, s.run.labels ? kLabelPrinterGraceMs : -1) : PrinterJob::kFailed;
    if (st == PrinterJob::kRunning) {
      // Off the program's path: the keys are answered, its end said later.
      s.run.labels->add(std::move(job));
      return 0;
    }
    ok = st == PrinterJob::kPrinted;
  } else {
    ok = append_label(files, s.log.sync, tac, label);
    files.close(tac);
  }
  if (!ok) {
    speak(printer ? text::kPrinterError : text::kLabelWriteError);
    return 1;
  }
  speak(text::kMade);
  return 0;
}

}  // namespace zaro
