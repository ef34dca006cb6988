/*
 * Launches programs for the tests and collects what they print, with helpers for the environment,
 * the command line, files and traces. run_process forks with three pipes, then one poll loop feeds
 * standard input and drains both outputs until they close. Only after that does it reap the child
 * and turn the wait status into a single number. program_env and with_frozen_clock prepare an
 * environment and an argument list of the form run_process takes.
 */
#include "tests/helpers/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

std::map<std::string, std::string> current_env() {
  std::map<std::string, std::string> m;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    // Splits at the first equals sign, so "A=b=c" gives A the value "b=c"; an entry without one is
    // left out.
    if (eq) m[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  return m;
}

std::map<std::string, std::string> program_env() {
  std::map<std::string, std::string> env = current_env();
  env["ZARO_SPEECH"] = "none";
  env["ZARO_FEP"] = "none";
  env["LC_ALL"] = "C.UTF-8";
  env.erase("ZARO_KEYS");
  env.erase("ZARO_TRACE");
  env.erase("ZARO_SCREEN");
  return env;
}

// envp points into env_lines, but argv points into the caller's own strings, so args must stay
// alive and unchanged until the exec as well.
ExecArrays::ExecArrays(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
  for (auto& [k, v] : env) env_lines.push_back(k + "=" + v);
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // A loop of its own, run once env_lines is complete: growing that vector moves its strings, and
  // pointers taken earlier would go stale.
  for (auto& e : env_lines) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
}

ProcessResult run_process(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& env,
                          const std::string& cwd, const std::string& stdin_data,
                          int timeout_seconds) {
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe");
  // Built before the fork, because allocating memory in the child could hang if another thread
  // held the allocator's lock at that moment.
  ExecArrays exec(argv, env);

  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child must not keep in[1]: while any write end is open, its standard input never reaches
    // an end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    alarm(static_cast<unsigned>(timeout_seconds));  // survives exec: a hung run is killed
    if (env.empty()) {
      execv(exec.argv[0], exec.argv.data());
    } else {
      execve(exec.argv[0], exec.argv.data(), exec.envp.data());
    }
    _exit(127);
  }
  // The parent drops its copies of the child's ends; with out[1] or err[1] still open here, the
  // reads below would never see the end of the output.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A child that ends without reading its input then makes write fail instead of killing the test
  // process. The setting stays in force after this call.
  signal(SIGPIPE, SIG_IGN);
  size_t written = 0;
  if (stdin_data.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  ProcessResult r;
  bool out_open = true, err_open = true;
  // Input and both outputs share one loop, since a child blocked on a full output pipe would stop
  // reading its input.
  while (out_open || err_open) {
    pollfd fds[3];
    int n = 0;
    if (out_open) fds[n++] = {out[0], POLLIN, 0};
    if (err_open) fds[n++] = {err[0], POLLIN, 0};
    if (in[1] >= 0) fds[n++] = {in[1], POLLOUT, 0};
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      // Any event counts: a closed pipe can report a hang-up without POLLIN, and the read below
      // then returns 0.
      if (!fds[i].revents) continue;
      if (fds[i].fd == in[1]) {
        ssize_t w = write(in[1], stdin_data.data() + written, stdin_data.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        // Closing after the last byte gives the child its end of input; -1 takes the pipe out of
        // the next poll.
        if (w < 0 || written == stdin_data.size()) {
          close(in[1]);
          in[1] = -1;
        }
        continue;
      }
      char buf[4096];
      ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got <= 0) {
        if (fds[i].fd == out[0]) out_open = false; else err_open = false;
      } else {
        (fds[i].fd == out[0] ? r.out : r.err).append(buf, static_cast<size_t>(got));
      }
    }
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // An exit with 3 gives 3; a run ended by the alarm dies of SIGALRM, 14, and gives 142.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string without_voice_lines(const std::string& trace) {
  std::string out;
  size_t i = 0;
  while (i < trace.size()) {
    size_t nl = trace.find('\n', i);
    // The end includes the line feed, so kept lines are copied unchanged, and a last line without
    // one stays without.
    size_t end = nl == std::string::npos ? trace.size() : nl + 1;
    if (trace.compare(i, 6, "voice ") != 0) out.append(trace, i, end - i);
    i = end;
  }
  return out;
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened yields an empty string, the same as an empty file.
  s << f.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

std::string make_temp_dir(const char* tag) {
  const char* base = std::getenv("TMPDIR");
  std::string t = std::string(base && *base ? base : "/tmp") + "/zaro-" + tag + "-XXXXXX";
  // mkdtemp replaces the six X characters in place, so t holds the real path afterwards.
  if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp");
  return t;
}

std::vector<std::string> with_frozen_clock(const std::string& when, std::vector<std::string> argv) {
  static const char* const kLibs[] = {
      "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
      "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
      "/usr/lib/faketime/libfaketime.so.1",
  };
  std::string lib = kLibs[0];
  // The first readable library wins.
  for (const char* l : kLibs) {
    if (access(l, R_OK) == 0) {
      lib = l;
      break;
    }
  }
  std::vector<std::string> out = {"/usr/bin/env", "-u", "FAKETIME_SHARED", "LD_PRELOAD=" + lib,
                                  "FAKETIME=" + when};
  out.insert(out.end(), argv.begin(), argv.end());
  return out;
}
