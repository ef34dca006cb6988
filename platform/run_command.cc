/*
 * Spawns a program with its standard streams tied to pipes or /dev/null, feeds and drains those
 * pipes in one poll loop, then reaps the child and turns its wait status into a single int. One
 * deadline on the monotonic clock covers both the pipe loop and the wait. Output is appended to
 * the caller's string as it arrives, so a run that ends in -1 may still have added to it.
 */
#include "platform/run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/child_process.h"

extern char** environ;

int run_command(const std::vector<std::string>& argv, const std::string* in, std::string* out,
                bool keep_stderr, int timeout_ms) {
  if (argv.empty()) return -1;
  int inp[2] = {-1, -1}, outp[2] = {-1, -1};
  // Close-on-exec keeps the child from inheriting our pipe ends; holding the write end of its own
  // input, it would never see end of file. The dup2 copies on 0 and 1 stay open across the exec.
  if (in && pipe2(inp, O_CLOEXEC) != 0) return -1;
  if (out && pipe2(outp, O_CLOEXEC) != 0) {
    if (in) close(inp[0]), close(inp[1]);
    return -1;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (in) posix_spawn_file_actions_adddup2(&fa, inp[0], 0);
  else posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (out) posix_spawn_file_actions_adddup2(&fa, outp[1], 1);
  else posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  if (!keep_stderr) posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  // The child starts with default signal handling whatever ours is.
  posix_spawnattr_t sa;
  child_spawn_attributes(&sa, false);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &fa, &sa, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&sa);
  if (in) close(inp[0]);
  // Our copy of the write end must go, or the read below would never return 0.
  if (out) close(outp[1]);
  if (rc != 0) {
    if (in) close(inp[1]);
    if (out) close(outp[0]);
    return -1;
  }
  // Feed and drain without blocking; a write to a helper that has gone
  // gives EPIPE (SIGPIPE is held off for this thread meanwhile).
  sigset_t pipe_set, old_set;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old_set);
  int wfd = in ? inp[1] : -1, rfd = out ? outp[0] : -1;
  if (wfd >= 0) fcntl(wfd, F_SETFL, O_NONBLOCK);
  size_t off = 0;
  // With nothing to send, closing at once gives the child its end of file.
  if (wfd >= 0 && in->empty()) close(wfd), wfd = -1;
  const long deadline = monotonic_ms() + timeout_ms;
  bool timed_out = false;
  while (wfd >= 0 || rfd >= 0) {
    pollfd p[2];
    int n = 0;
    if (wfd >= 0) p[n++] = {wfd, POLLOUT, 0};
    if (rfd >= 0) p[n++] = {rfd, POLLIN, 0};
    long left = deadline - monotonic_ms();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    int r = poll(p, static_cast<nfds_t>(n), static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    for (int i = 0; i < n; ++i) {
      // Any event counts, POLLERR included: the write then fails with EPIPE and the descriptor is
      // closed.
      if (p[i].fd == wfd && p[i].revents) {
        ssize_t w = write(wfd, in->data() + off, in->size() - off);
        if (w > 0) off += static_cast<size_t>(w);
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || off == in->size()) {
          close(wfd);
          wfd = -1;
        }
      } else if (p[i].fd == rfd && p[i].revents) {
        char buf[4096];
        ssize_t got = read(rfd, buf, sizeof buf);
        if (got > 0) out->append(buf, static_cast<size_t>(got));
        else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
          close(rfd);
          rfd = -1;
        }
      }
    }
  }
  if (wfd >= 0) close(wfd);
  if (rfd >= 0) close(rfd);
  // Consume a SIGPIPE raised while it was held, then let it through again.
  timespec zero = {0, 0};
  while (sigtimedwait(&pipe_set, nullptr, &zero) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &old_set, nullptr);
  if (timed_out) kill(pid, SIGKILL);
  int status = 0;
  // A child may close its output and run on, so the exit is polled every millisecond against the
  // same deadline. After a kill the loop goes on until the child is reaped, leaving no zombie.
  for (;;) {
    pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) return -1;
    if (w == 0 && !timed_out && monotonic_ms() >= deadline) {
      timed_out = true;
      kill(pid, SIGKILL);
    }
    if (w == 0) usleep(1000);
  }
  if (timed_out) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // For example, a child ended by SIGTERM (15) gives 143.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}
