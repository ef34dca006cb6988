/*
 * Runs a program in the background for a test, sends it key lines through a FIFO and follows the
 * trace file it writes. start() forks it and returns true once the FIFO has a reader; wait_for()
 * and next_line() both go through poll_trace(), with one read position and one queue, so a line
 * taken by one is not given to the other. finish(), kill_now() and the destructor end the run, and
 * a pid_ above 0 marks a child still to be reaped. The remaining functions read the two log files
 * into records and compare them with expected texts.
 */
#include "tests/helpers/live_zaro.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "common/cp932.h"
#include "tests/helpers/run_process.h"

namespace {

// Monotonic, so a change of the system's clock neither shortens nor stretches a timeout.
long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// ms must stay below 1000, because nanosleep refuses a nanosecond part of a whole second or more.
void sleep_ms(int ms) {
  timespec t{0, ms * 1000000L};
  nanosleep(&t, nullptr);
}

// A file that cannot be opened reads as empty.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// As a shell reports it: exit code 3 gives 3, death by SIGKILL (9) gives 137.
int status_code(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

LiveZaro::~LiveZaro() {
  if (pid_ > 0) kill_now();
  if (fifo_fd_ >= 0) close(fifo_fd_);
}

bool LiveZaro::start(const std::vector<std::string>& argv, std::map<std::string, std::string> env,
                     const std::string& cwd, const std::string& trace_path) {
  const std::string fifo = cwd + "/keys.fifo";
  // A FIFO left by an earlier run in the same folder would make mkfifo fail with EEXIST.
  unlink(fifo.c_str());
  if (mkfifo(fifo.c_str(), 0600) != 0) {
    error_ = "mkfifo: " + std::string(std::strerror(errno));
    return false;
  }
  trace_ = trace_path;
  out_path_ = trace_path + ".out";
  err_path_ = trace_path + ".err";
  std::ofstream(trace_, std::ios::trunc).close();
  // env is a copy, so the caller's map does not gain these two entries.
  env["ZARO_KEYS"] = fifo;
  env["ZARO_TRACE"] = trace_;

  ExecArrays exec(argv, env);

  pid_ = fork();
  if (pid_ == 0) {
    // A process group of its own lets kill(-pid_) reach the program's children too, without
    // hitting the test.
    setpgid(0, 0);
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    alarm(120);  // a run the test forgot is not left behind
    execve(exec.argv[0], exec.argv.data(), exec.envp.data());
    // Reached only when execve fails.
    _exit(127);
  }
  setpgid(pid_, pid_);  // also here, so that a kill right away reaches the group

  // The program opens the FIFO for reading at start-up; until then a
  // non-blocking open for writing fails with ENXIO.
  const long until = now_ms() + 10000;
  while ((fifo_fd_ = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    int st;
    if (errno != ENXIO || waitpid(pid_, &st, WNOHANG) == pid_ || now_ms() > until) {
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        status_ = status_code(st);
        pid_ = -1;
      }
      error_ = "the program did not open its key FIFO; stderr: " + err();
      return false;
    }
    sleep_ms(2);
  }
  // Blocking from here on: when the pipe is full, send() waits for the reader instead of failing
  // with EAGAIN.
  fcntl(fifo_fd_, F_SETFL, fcntl(fifo_fd_, F_GETFL) & ~O_NONBLOCK);
  // Without this, a write after the program has ended would kill the whole test process; now it
  // fails with EPIPE and send() stops.
  signal(SIGPIPE, SIG_IGN);
  return true;
}

void LiveZaro::send(const std::string& lines) {
  size_t done = 0;
  // A write may take only part of the text, so the rest is sent from where it stopped. With the
  // FIFO closed nothing is sent.
  while (fifo_fd_ >= 0 && done < lines.size()) {
    ssize_t w = write(fifo_fd_, lines.data() + done, lines.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;  // the reader is gone: the wait for the trace says so
    done += static_cast<size_t>(w);
  }
}

// Gives the next line (any) or skips forward to one equal to line. Skipped lines move to seen_ and
// are not offered again. Queued lines are served before the clock is looked at, so the timeout
// counts only when the trace has nothing new.
bool LiveZaro::poll_trace(int timeout_ms, bool any, const std::string& line, std::string* got) {
  const long until = now_ms() + timeout_ms;
  for (;;) {
    while (!pending_.empty()) {
      std::string l = pending_.front();
      pending_.erase(pending_.begin());
      seen_.push_back(l);
      if (any || l == line) {
        if (got) *got = l;
        return true;
      }
    }
    std::string all = slurp(trace_);
    if (all.size() > trace_pos_) {
      // The read may end in the middle of a line, and the tail waits in partial_ for the rest:
      // "voice x\nA\nB" queues "A", drops the voice line and keeps "B".
      partial_ += all.substr(trace_pos_);
      trace_pos_ = all.size();
      size_t nl;
      while ((nl = partial_.find('\n')) != std::string::npos) {
        if (partial_.compare(0, 6, "voice ") != 0) pending_.push_back(partial_.substr(0, nl));
        partial_.erase(0, nl + 1);
      }
      continue;
    }
    // Tested after the trace was read once more, so the last lines of an ended program are still
    // delivered.
    if (pid_ < 0) return false;
    int st;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      status_ = status_code(st);
      pid_ = -1;
      continue;  // read what it wrote before it ended
    }
    if (now_ms() > until) return false;
    sleep_ms(2);
  }
}

bool LiveZaro::wait_for(const std::string& line, int timeout_ms) {
  return poll_trace(timeout_ms, false, line, nullptr);
}

// An empty string stands for a timeout or a program that ended without another line.
std::string LiveZaro::next_line(int timeout_ms) {
  std::string l;
  return poll_trace(timeout_ms, true, "", &l) ? l : "";
}

// Waits for the child to end by itself and kills its group when the time is up. If it was reaped
// earlier, the status stored then is returned.
int LiveZaro::reap(int timeout_ms) {
  const long until = now_ms() + timeout_ms;
  while (pid_ > 0) {
    int st;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_ || (r < 0 && errno != EINTR)) {
      if (r == pid_) status_ = status_code(st);
      pid_ = -1;
      break;
    }
    if (now_ms() > until) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, &st, 0);
      status_ = -1;  // did not end by itself
      pid_ = -1;
      break;
    }
    sleep_ms(2);
  }
  return status_;
}

// May be called again: once the child is reaped and the FIFO closed, it just returns the stored
// status.
int LiveZaro::kill_now() {
  if (pid_ > 0) {
    kill(-pid_, SIGKILL);
    int st;
    while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
    status_ = status_code(st);
    pid_ = -1;
    // faketime's child is in the same group and already gone with it; any
    // orphan of the group is reaped by init.
  }
  if (fifo_fd_ >= 0) close(fifo_fd_);
  fifo_fd_ = -1;
  return status_;
}

int LiveZaro::finish(int timeout_ms) {
  // Closing the only writing end held here gives the program end of file after the keys already
  // sent, so this must precede the wait.
  if (fifo_fd_ >= 0) close(fifo_fd_);
  fifo_fd_ = -1;
  return reap(timeout_ms);
}

std::string LiveZaro::out() const { return slurp(out_path_); }
std::string LiveZaro::err() const { return slurp(err_path_); }

// The layout of the log files: the index entry holds the record number
// (16-bit little-endian) and Call (12); the data record Date 12, Time 6,
// Frq&Mode 12, hRS 4, mRS 4, Qra 10, Qth 32, JccG 8, Memo 32, Qsl 4, Grid 7.
const int kLogFieldWidth[12] = {12, 12, 6, 12, 4, 4, 10, 32, 8, 32, 4, 7};
// Entry 0 counts from the start of the index entry, past the 2-byte number; the others count from
// the start of the data record, each the sum of the widths before it. Field 3 is at 12 + 6 = 18,
// and the last ends at 124 + 7 = 131, the record length.
const int kLogFieldOffset[12] = {2, 0, 12, 18, 30, 34, 38, 48, 80, 88, 120, 124};

namespace {

// A text that fills its field has no closing zero byte and is returned whole.
std::string field_text(const std::string& bytes, size_t at, int width) {
  std::string t = bytes.substr(at, static_cast<size_t>(width));
  size_t z = t.find('\0');
  return z == std::string::npos ? t : t.substr(0, z);
}

}  // namespace

// Damage is described in problem, which stays empty when the lengths agree, and the records whole
// in both files are still returned. An index of 30 bytes with 262 data bytes is reported for its 2
// spare bytes and gives two records.
std::vector<LogRecord> read_log(const std::string& dbc_path, const std::string& dbl_path,
                                std::string* problem) {
  const std::string idx = slurp(dbc_path), dat = slurp(dbl_path);
  problem->clear();
  if (idx.size() % 14 != 0) *problem += "index length " + std::to_string(idx.size()) + " is not 14 x n; ";
  if (dat.size() % 131 != 0) *problem += "data length " + std::to_string(dat.size()) + " is not 131 x n; ";
  size_t n = idx.size() / 14 < dat.size() / 131 ? idx.size() / 14 : dat.size() / 131;
  if (idx.size() / 14 != dat.size() / 131) *problem += "the index and the data file disagree; ";
  std::vector<LogRecord> out;
  for (size_t i = 0; i < n; ++i) {
    LogRecord r;
    const unsigned char lo = static_cast<unsigned char>(idx[i * 14]);
    const unsigned char hi = static_cast<unsigned char>(idx[i * 14 + 1]);
    // Signed 16 bits: the bytes 02 01 give 258, FF FF give -1.
    r.number = static_cast<int16_t>(lo | (hi << 8));
    r.field[0] = field_text(idx, i * 14 + 2, 12);
    for (int f = 1; f < 12; ++f) r.field[f] = field_text(dat, i * 131 + kLogFieldOffset[f], kLogFieldWidth[f]);
    out.push_back(r);
  }
  return out;
}

LogRecord log_record(int n, const std::array<std::string, 12>& utf8_fields) {
  LogRecord r;
  r.number = n;
  for (int f = 0; f < 12; ++f) {
    // The marker takes the field's place, so a comparison fails with the unconvertible text in
    // view.
    if (!utf8_to_cp932(utf8_fields[f], r.field[f])) r.field[f] = "<no CP932 form: " + utf8_fields[f] + ">";
  }
  return r;
}

std::string describe(const LogRecord& r) {
  std::string s = "#";
  s += std::to_string(r.number);
  for (const auto& f : r.field) {
    s += " [";
    s += cp932_to_utf8(f);
    s += "]";
  }
  return s;
}

void expect_log_holds(const std::vector<LogRecord>& got,
                      const std::vector<std::array<std::string, 12>>& want) {
  // Ends only this function on a mismatch, before the loop could index past the end of got; the
  // calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    // Records are expected to be numbered from 0 in file order.
    LogRecord w = log_record(static_cast<int>(i), want[i]);
    EXPECT_EQ(got[i], w) << "record " << i << "\n got:  " << describe(got[i]) << "\n want: " << describe(w);
  }
}
