/*
 * Lets a worker thread use the network while the program can end it at short notice. Socket waits
 * go through one poll that also watches the wake pipe. To stop a worker, the program sets the flag
 * under the mutex, then writes a byte to the pipe; the worker wakes, sees the flag and marks its
 * end, which releases the program.
 */
#include "platform/tcp_link.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

// Cut to whole milliseconds: 0.9 ms left gives 0, as does a time already past, and 90 s gives
// 60000.
int tcp_ms_until(TcpClock::time_point t) {
  auto d = std::chrono::duration_cast<std::chrono::milliseconds>(t - TcpClock::now()).count();
  return d < 0 ? 0 : d > 60000 ? 60000 : static_cast<int>(d);
}

WakePipe::WakePipe() {
  if (pipe2(fd_, O_CLOEXEC | O_NONBLOCK) != 0) fd_[0] = fd_[1] = -1;
}

WakePipe::~WakePipe() {
  if (fd_[0] >= 0) close(fd_[0]);
  if (fd_[1] >= 0) close(fd_[1]);
}

void WakePipe::wake() {
  if (fd_[1] < 0) return;
  char b = 1;
  // A full pipe refuses the byte, which loses nothing: the bytes already in it keep the read end
  // readable.
  ssize_t n = write(fd_[1], &b, 1);
  (void)n;
}

void WakePipe::drain() {
  if (fd_[0] < 0) return;
  char b[16];
  while (read(fd_[0], b, sizeof b) > 0) {
  }
}

bool WorkerShared::stopping() const {
  std::lock_guard<std::mutex> l(m);
  return stop;
}

void WorkerShared::mark_finished() {
  std::lock_guard<std::mutex> l(m);
  finished = true;
  finished_cv.notify_all();
}

void WorkerShared::stop_and_wait(std::chrono::milliseconds longest) {
  std::unique_lock<std::mutex> l(m);
  stop = true;
  wake.wake();
  // The wait lets go of m, so that the worker can read stop and mark its end. If `longest` runs
  // out first, this returns with finished still false.
  finished_cv.wait_for(l, longest, [&] { return finished; });
}

TcpWait tcp_wait(int wake_fd, int fd, short events, TcpClock::time_point deadline) {
  for (;;) {
    struct pollfd p[2] = {{wake_fd, POLLIN, 0}, {fd, events, 0}};
    // The timeout is worked out anew on each turn, so a signal that interrupts poll does not
    // lengthen the wait.
    int n = poll(p, fd >= 0 ? 2 : 1, tcp_ms_until(deadline));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return TcpWait::kDeadline;
    if (p[0].revents) return TcpWait::kWoken;
    if (fd >= 0 && p[1].revents) return TcpWait::kReady;
  }
}

TcpConnect tcp_connect(const std::string& host, int port, int connect_ms,
                       const std::function<bool(int, short, TcpClock::time_point)>& wait,
                       const std::function<bool()>& stopping) {
  TcpConnect out;
  struct addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* res = nullptr;
  std::string port_text = std::to_string(port);
  int rc = getaddrinfo(host.c_str(), port_text.c_str(), &hints, &res);
  if (rc != 0 || !res) {
    out.fault = TcpConnect::kResolve;
    out.detail = host + ": " + gai_strerror(rc);
    return out;
  }
  TcpConnect::Fault fault = TcpConnect::kConnect;
  std::string detail = "cannot connect";
  for (struct addrinfo* a = res; a && out.fd < 0 && !stopping(); a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int r = connect(fd, a->ai_addr, a->ai_addrlen);
    if (r != 0 && errno == EINPROGRESS) {
      // Each address gets its own time: two silent ones at 10000 ms take about 20 s.
      auto deadline = TcpClock::now() + std::chrono::milliseconds(connect_ms);
      if (wait(fd, POLLOUT, deadline)) {
        int e = 0;
        socklen_t len = sizeof e;
        // Writable means only that the attempt is over; SO_ERROR tells whether it succeeded.
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &e, &len);
        r = e == 0 ? 0 : -1;
        if (e) detail = std::string("connect: ") + std::strerror(e);
      } else {
        fault = TcpConnect::kTimeout;
        detail = "no connection within the time allowed";
      }
    } else if (r != 0) {
      detail = std::string("connect: ") + std::strerror(errno);
    }
    if (r == 0) {
      out.fd = fd;
    } else {
      close(fd);
    }
  }
  freeaddrinfo(res);
  if (out.fd < 0) {
    out.fault = fault;
    out.detail = detail;
  }
  return out;
}

bool tcp_start_worker(std::function<void()> body) {
  // The program's signals stay with the program's thread.
  sigset_t all, old;
  sigfillset(&all);
  // A new thread inherits the signal mask of the thread that starts it, so everything is blocked
  // before it exists and put back afterwards.
  pthread_sigmask(SIG_SETMASK, &all, &old);
  bool started = true;
  try {
    std::thread(std::move(body)).detach();
  } catch (...) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return started;
}
