#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/child_process.h"

extern char** environ;

PrinterJob::~PrinterJob() {
  close_input();
  if (pid_ < 0) return;
  kill(-pid_, SIGKILL);
  // A killed shell is gone at once; one that is not is left to init.
  for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) usleep(1000);
}

void PrinterJob::close_input() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

bool PrinterJob::start(const char* bytes, size_t n, int limit_ms) {
  status_ = kFailed;
  const char* cmd = std::getenv("ZARO_PRINTER");
  const std::string command = cmd && *cmd ? cmd : "lp";
  bytes_.assign(bytes ? bytes : "", bytes ? n : 0);
  sent_ = 0;
  // Its standard input is a socket, so that a command that ends without
  // reading it never raises SIGPIPE here (send with MSG_NOSIGNAL).
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
  shutdown(sv[1], SHUT_WR);  // the command's end only reads
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, sv[1], 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  // The command's messages must not reach the screen of a running terminal.
  if (isatty(STDERR_FILENO)) posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  // A process group of its own (ended whole when it runs too long), with
  // default signal handling whatever ours is.
  posix_spawnattr_t sa;
  child_spawn_attributes(&sa, true);
  char sh[] = "/bin/sh", dash_c[] = "-c";
  char* argv[] = {sh, dash_c, const_cast<char*>(command.c_str()), nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, sh, &fa, &sa, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&sa);
  close(sv[1]);
  if (rc != 0) {
    close(sv[0]);
    return false;
  }
  pid_ = pid;
  in_ = sv[0];
  fcntl(in_, F_SETFL, O_NONBLOCK);
  deadline_ms_ = monotonic_ms() + limit_ms;
  killed_ = false;
  status_ = kRunning;
  poll();
  return true;
}

PrinterJob::Status PrinterJob::poll() {
  if (status_ != kRunning) return status_;
  while (in_ >= 0 && sent_ < bytes_.size()) {
    ssize_t w = send(in_, bytes_.data() + sent_, bytes_.size() - sent_, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w > 0) {
      sent_ += static_cast<size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else {
      if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;  // the rest later
      close_input();  // it takes no more: its exit status decides
    }
  }
  if (in_ >= 0 && sent_ == bytes_.size()) close_input();  // the end of the label
  int st = 0;
  pid_t w = waitpid(pid_, &st, WNOHANG);
  if (w == pid_) {
    pid_ = -1;
    close_input();
    status_ = !killed_ && WIFEXITED(st) && WEXITSTATUS(st) == 0 ? kPrinted : kFailed;
    return status_;
  }
  if (w < 0 && errno != EINTR) {  // not ours to wait for any more
    pid_ = -1;
    close_input();
    status_ = kFailed;
    return status_;
  }
  if (!killed_ && monotonic_ms() >= deadline_ms_) {
    kill(-pid_, SIGKILL);
    killed_ = true;
    close_input();
  }
  return kRunning;
}
