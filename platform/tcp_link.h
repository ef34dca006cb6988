// What the network workers share: a wake pipe that ends their waits, a
// bounded poll, a TCP connection opened within a deadline, and a thread
// started away from the program's signals.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

using TcpClock = std::chrono::steady_clock;

// Milliseconds from now to t, within 0..60000 (poll's timeout).
int tcp_ms_until(TcpClock::time_point t);

// A non-blocking pipe: a byte written to it ends a worker's wait.
class WakePipe {
 public:
  WakePipe();
  ~WakePipe();
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;

  int read_fd() const { return fd_[0]; }
  // Never blocks; a pipe that could not be made wakes nobody.
  void wake();
  // Takes the bytes written so far, so that the next wait waits again.
  void drain();

 private:
  int fd_[2] = {-1, -1};
};

// What a worker's thread and the program share besides the worker's own
// records, which the same mutex guards.
struct WorkerShared {
  mutable std::mutex m;
  std::condition_variable finished_cv;
  bool stop = false;      // the program is done with the worker
  bool finished = false;  // the worker's thread has ended
  WakePipe wake;          // a byte on it ends every wait of the worker

  bool stopping() const;
  // By the worker's thread as it ends.
  void mark_finished();
  // By the program: tells the worker to stop and waits for its end at most
  // `longest`.
  void stop_and_wait(std::chrono::milliseconds longest);
};

enum class TcpWait { kReady, kWoken, kDeadline };

// Waits until fd (none when negative) is ready for `events`, a byte comes
// on wake_fd, or the deadline passes.
TcpWait tcp_wait(int wake_fd, int fd, short events, TcpClock::time_point deadline);

struct TcpConnect {
  enum Fault { kNone, kResolve, kConnect, kTimeout };
  int fd = -1;  // the connected socket (non-blocking) when fault is kNone
  Fault fault = kNone;
  std::string detail;  // why not, for the worker's state
};

// Resolves host and tries its addresses in turn, each within connect_ms.
// `wait` waits for a socket to become writable (false at its deadline or
// when the worker stops); `stopping` ends the attempts early.
TcpConnect tcp_connect(const std::string& host, int port, int connect_ms,
                       const std::function<bool(int fd, short events, TcpClock::time_point deadline)>& wait,
                       const std::function<bool()>& stopping);

// Runs body on a detached thread that takes none of the program's signals;
// false when no thread could be started.
bool tcp_start_worker(std::function<void()> body);
