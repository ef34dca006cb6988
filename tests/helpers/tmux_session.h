// A program run inside a private tmux server (its own socket, no config),
// as a user runs it at a terminal: keys typed with send-keys, the screen read
// with capture-pane.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tests/helpers/hang.h"

class TmuxSession {
 public:
  TmuxSession();
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The tmux program, or "" when it is not installed.
  static std::string tmux_path();

  // Starts command (a shell command line) in a cols x rows pane with TERM
  // tmux-256color and env added, in cwd; the command starts only after the
  // server is set up (extended keys on). False with a reason in error().
  bool start(const std::string& command, const std::map<std::string, std::string>& env,
             const std::string& cwd, int cols = 80, int rows = 25);
  // send-keys with key names ("F1", "C-Up", "S-Enter"), or literal text.
  void keys(const std::vector<std::string>& names);
  void text(const std::string& utf8);
  // capture-pane -p, with -e (attributes as escape sequences) when asked.
  std::string capture(bool escapes = false);
  // display-message -p FORMAT (e.g. "#{alternate_on}").
  std::string display(const std::string& format);
  void resize(int cols, int rows);
  // The exit code of the command once it ended, or -1 while it runs.
  int exit_code();
  // The process id of the command (a child of the pane's shell), or -1.
  int command_pid(const std::string& name);
  const std::string& error() const { return error_; }

 private:
  std::string run(const std::vector<std::string>& args);
  std::string socket_, dir_, error_;
  bool started_ = false;
};

// Polls cond every 20 ms for up to timeout_ms; whether it came true.
template <class F>
bool wait_until(F cond, int timeout_ms = kHangMs);

#include <chrono>
#include <thread>
template <class F>
bool wait_until(F cond, int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return cond();
}
