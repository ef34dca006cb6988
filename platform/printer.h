// The label printer: one run of the command in ZARO_PRINTER (default "lp")
// through /bin/sh -c, with the label on its standard input, as a job the
// program does not wait for: it asks how the job stands (poll) between keys.
// A job that has not ended within its time is ended, its whole process
// group, and counts as failed.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

// How long a printer command may run: a spooler takes a label at once.
constexpr int kPrinterLimitMs = 10000;

class PrinterJob {
 public:
  enum Status { kRunning, kPrinted, kFailed };

  PrinterJob() = default;
  // A job still running is ended (its process group killed).
  ~PrinterJob();
  PrinterJob(const PrinterJob&) = delete;
  PrinterJob& operator=(const PrinterJob&) = delete;

  // Starts the command with the bytes on its standard input; false (the job
  // kFailed) when it could not be started.
  bool start(const char* bytes, size_t n, int limit_ms = kPrinterLimitMs);
  // Never waits: hands the command more of its input, takes its exit status
  // once it has ended, and ends it once it has run past its time. kPrinted:
  // it exited with 0; kFailed: it exited otherwise, was killed, could not be
  // started or ran too long.
  Status poll();

 private:
  void close_input();
  pid_t pid_ = -1;
  int in_ = -1;  // our end of its standard input
  std::string bytes_;
  size_t sent_ = 0;
  long deadline_ms_ = 0;
  bool killed_ = false;
  Status status_ = kFailed;
};
