/*
 * Checks connecting, waking and stopping against real sockets, pipes and threads on the local
 * machine. The connection cases share one listener and compare the fault with its exact text. The
 * other tests pair short waits, which must run out, with waits of 30 s, which must end early
 * because something woke them.
 */
#include "platform/tcp_link.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "tests/helpers/loopback.h"
#include "tests/helpers/rig_daemon.h"

namespace {

// With -1 for the wake pipe, poll passes over that entry, so only the socket or the deadline ends
// the wait.
bool plain_wait(int fd, short events, TcpClock::time_point deadline) {
  return tcp_wait(-1, fd, events, deadline) == TcpWait::kReady;
}

TEST(TcpConnect, ConnectsOrSaysWhyNot) {
  int port = 0;
  int listener = listen_on_loopback(0, &port);
  ASSERT_GE(listener, 0);
  struct Case {
    const char* host;
    int port;
    bool stopped;  // the worker stops before the first attempt
    TcpConnect::Fault fault;
    std::string detail;
  } cases[] = {
      {"127.0.0.1", port, false, TcpConnect::kNone, ""},
      {"localhost", port, false, TcpConnect::kNone, ""},
      {"127.0.0.1", free_tcp_port(), false, TcpConnect::kConnect, "connect: Connection refused"},
      {"127.0.0.1", port, true, TcpConnect::kConnect, "cannot connect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + ":" + std::to_string(c.port) + (c.stopped ? " stopped" : ""));
    TcpConnect r = tcp_connect(c.host, c.port, 10000, plain_wait, [&] { return c.stopped; });
    EXPECT_EQ(r.fault, c.fault);
    EXPECT_EQ(r.detail, c.detail);
    EXPECT_EQ(r.fd >= 0, c.fault == TcpConnect::kNone);
    if (r.fd >= 0) {
      // The socket is the worker's to poll: it never blocks.
      char b;
      EXPECT_EQ(recv(r.fd, &b, 1, 0), -1);
      EXPECT_EQ(errno, EAGAIN);
      close(r.fd);
      // The kernel completes the connection in the listen queue, so a single thread can connect
      // first and accept afterwards.
      int taken = accept(listener, nullptr, nullptr);
      EXPECT_GE(taken, 0);
      close(taken);
    }
  }
  close(listener);
}

TEST(TcpConnect, AHostThatDoesNotResolveIsNamed) {
  // The .invalid domain is reserved so as not to resolve. Only the start of the detail is
  // compared, because the resolver's wording differs between systems.
  TcpConnect r = tcp_connect("no-such-host.invalid", 7300, 10000, plain_wait, [] { return false; });
  EXPECT_EQ(r.fault, TcpConnect::kResolve);
  EXPECT_EQ(r.fd, -1);
  EXPECT_EQ(r.detail.rfind("no-such-host.invalid: ", 0), 0u) << r.detail;
}

TEST(WakePipe, AWakeEndsAWaitUntilItIsTaken) {
  WakePipe wake;
  ASSERT_GE(wake.read_fd(), 0);
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  const auto far = TcpClock::now() + std::chrono::seconds(30);
  // Nothing yet: a short wait ends at its deadline.
  EXPECT_EQ(tcp_wait(wake.read_fd(), sv[0], POLLIN, TcpClock::now() + std::chrono::milliseconds(20)),
            TcpWait::kDeadline);
  wake.wake();
  wake.wake();
  // Waiting takes nothing from the pipe: this wait and the next are both woken by the same two
  // bytes.
  EXPECT_EQ(tcp_wait(wake.read_fd(), -1, 0, far), TcpWait::kWoken);
  EXPECT_EQ(tcp_wait(wake.read_fd(), sv[0], POLLIN, far), TcpWait::kWoken);
  // Taken: every byte of it, so the next wait waits again.
  wake.drain();
  EXPECT_EQ(tcp_wait(wake.read_fd(), -1, 0, TcpClock::now() + std::chrono::milliseconds(20)), TcpWait::kDeadline);
  ASSERT_EQ(write(sv[1], "x", 1), 1);
  EXPECT_EQ(tcp_wait(wake.read_fd(), sv[0], POLLIN, far), TcpWait::kReady);
  close(sv[0]);
  close(sv[1]);
}

TEST(WorkerShared, StoppingWakesTheWorkerAndWaitsForItsEnd) {
  WorkerShared s;
  bool saw_stop = false;
  ASSERT_TRUE(tcp_start_worker([&] {
    // Waits on the wake pipe alone, as a worker between attempts.
    while (tcp_wait(s.wake.read_fd(), -1, 0, TcpClock::now() + std::chrono::seconds(30)) != TcpWait::kWoken) {
    }
    // Written without the lock, but before mark_finished takes it; the test reads it after seeing
    // finished under that lock, so the two do not race.
    saw_stop = s.stopping();
    s.mark_finished();
  }));
  // The byte stays in the pipe, so the stop also reaches a worker that has not begun to poll yet.
  s.stop_and_wait(std::chrono::seconds(30));
  std::lock_guard<std::mutex> l(s.m);
  EXPECT_TRUE(s.finished);
  EXPECT_TRUE(saw_stop);
}

}  // namespace
