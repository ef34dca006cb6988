// A zaro run that a test drives while it runs: its keys come through a FIFO
// (ZARO_KEYS) that the test feeds a few lines at a time, and its trace
// (ZARO_TRACE) is read as it grows, so that the test can act at the moment
// the operator hears something, for instance kill the program there.
//
// Also: the log files read back by their byte layout (index entries of 14
// bytes, data records of 131), independently of the program's own code.
#pragma once
#include <sys/types.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "tests/helpers/hang.h"

class LiveZaro {
 public:
  LiveZaro() = default;
  ~LiveZaro();  // a run still going is killed
  LiveZaro(const LiveZaro&) = delete;
  LiveZaro& operator=(const LiveZaro&) = delete;

  // Starts argv (argv[0] a path) in cwd with env, in a process group of its
  // own, with ZARO_KEYS = a FIFO in cwd and ZARO_TRACE = trace_path (emptied
  // first); standard output and error go to files beside the trace. Returns
  // false (reason in error()) when the program never opened the FIFO.
  bool start(const std::vector<std::string>& argv, std::map<std::string, std::string> env,
             const std::string& cwd, const std::string& trace_path);
  // Writes key script lines (each ended by a line feed here) into the FIFO.
  void send(const std::string& lines);
  // Waits until the trace has a new line equal to `line`; every trace line
  // up to and including it is consumed. False after timeout_ms or when the
  // program ended first.
  bool wait_for(const std::string& line, int timeout_ms = kHangMs);
  // Waits for the next new trace line, whatever it is; "" on timeout or end.
  std::string next_line(int timeout_ms = kHangMs);
  // SIGKILL to the whole group (faketime and zaro alike); then reaps it.
  // Returns the wait status code as run_process gives it (128 + signal).
  int kill_now();
  // Closes the FIFO (the program meets the end of its key script) and waits.
  int finish(int timeout_ms = kHangMs);

  const std::vector<std::string>& seen() const { return seen_; }  // trace lines consumed
  pid_t pid() const { return pid_; }  // the program's process (-1 when not running)
  std::string out() const;  // standard output so far
  std::string err() const;  // standard error so far
  const std::string& error() const { return error_; }

 private:
  bool poll_trace(int timeout_ms, bool any, const std::string& line, std::string* got);
  int reap(int timeout_ms);
  pid_t pid_ = -1;
  int fifo_fd_ = -1;
  std::string trace_, out_path_, err_path_, error_;
  size_t trace_pos_ = 0;
  std::string partial_;
  std::vector<std::string> pending_;  // complete lines read, not yet consumed
  std::vector<std::string> seen_;
  int status_ = -1;
};

// One log record as the two files hold it: the record number of its index
// entry and its twelve field texts (each up to its zero byte or its width,
// as CP932 bytes), in screen order Call, Date, Time, Frq&Mode, hRS, mRS, Qra,
// Qth, JccG, Memo, Qsl, Grid.
struct LogRecord {
  int number = -1;
  std::array<std::string, 12> field;
  bool operator==(const LogRecord&) const = default;
};

// Field widths in screen order; Call lives in the index entry at offset 2.
extern const int kLogFieldWidth[12];
extern const int kLogFieldOffset[12];  // in the data record (Call: in the entry)

// Reads the pair of log files as whole records. A file length that is not a
// whole number of entries or records, or files that disagree on the number,
// is reported in *problem (left empty when the pair is sound).
std::vector<LogRecord> read_log(const std::string& dbc_path, const std::string& dbl_path,
                                std::string* problem);

// The field texts, UTF-8 -> CP932, in a LogRecord (number n).
LogRecord log_record(int n, const std::array<std::string, 12>& utf8_fields);

// A readable account of a record (UTF-8) for failure messages.
std::string describe(const LogRecord& r);

// Test expectation: the records read are exactly these field texts (UTF-8),
// numbered 0, 1, 2, ... in order.
void expect_log_holds(const std::vector<LogRecord>& got,
                      const std::vector<std::array<std::string, 12>>& want);
