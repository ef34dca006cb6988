/*
 * Drives a program in a detached tmux pane by running the tmux client once per request against one
 * socket. Starting wraps the command in a shell line that waits for a go file and afterwards
 * writes the exit status to an rc file, both in the session's temporary directory; that file is
 * how the end is noticed. A failed request leaves its reason in a shared error string, which the
 * next start clears.
 */
#include "tests/helpers/tmux_session.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "tests/helpers/run_process.h"

namespace {
int g_counter = 0;
// A single quote in s closes the quoted part, adds an escaped quote and opens a new part: it's
// becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
}  // namespace

TmuxSession::TmuxSession() {
  socket_ = "zaro-test-" + std::to_string(getpid()) + "-" + std::to_string(++g_counter);
  dir_ = make_temp_dir("tmux");
}

TmuxSession::~TmuxSession() {
  if (started_) run({"kill-server"});
  (void)std::system(("rm -rf " + quote(dir_)).c_str());
}

std::string TmuxSession::tmux_path() {
  const char* path = std::getenv("PATH");
  std::istringstream in(path ? path : "/usr/bin:/bin");
  std::string d;
  while (std::getline(in, d, ':')) {
    std::string p = d + "/tmux";
    if (!d.empty() && access(p.c_str(), X_OK) == 0) return p;
  }
  return "";
}

// args must not be empty, since args[0] names the request that failed. A later success leaves
// error_ as it is.
std::string TmuxSession::run(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {tmux_path(), "-u", "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessResult r = run_process(argv, {}, "", "", kHangSeconds);
  if (r.exit_code != 0) error_ = "tmux " + args[0] + ": " + r.err;
  return r.out;
}

bool TmuxSession::start(const std::string& command, const std::map<std::string, std::string>& env,
                        const std::string& cwd, int cols, int rows) {
  // The sleep at the end of the wrapped line keeps the pane alive once the command has ended, so
  // its last screen can still be captured.
  std::string go = dir_ + "/go", rc = dir_ + "/rc";
  // The pane is the terminal under test: a key script or screen file from the
  // caller's environment would take its place.
  std::string wrapped = "unset ZARO_KEYS ZARO_SCREEN; while [ ! -e " + quote(go) + " ]; do sleep 0.02; done; " + command +
                        "; echo $? > " + quote(rc) + "; exec sleep 600";
  std::vector<std::string> args = {"new-session", "-d", "-x", std::to_string(cols), "-y",
                                   std::to_string(rows), "-c", cwd, "-e", "TERM=tmux-256color"};
  for (auto& [k, v] : env) {
    args.push_back("-e");
    args.push_back(k + "=" + v);
  }
  args.push_back(wrapped);
  error_.clear();
  run(args);
  if (!error_.empty()) return false;
  started_ = true;
  // Shift+Enter and other modified keys reach a program that asks for them.
  run({"set", "-s", "extended-keys", "on"});
  write_file(go, "");
  return error_.empty();
}

void TmuxSession::keys(const std::vector<std::string>& names) {
  std::vector<std::string> a = {"send-keys", "-t", "0"};
  a.insert(a.end(), names.begin(), names.end());
  run(a);
}

// Without -l, tmux would take a text such as Enter for the key of that name.
void TmuxSession::text(const std::string& utf8) { run({"send-keys", "-t", "0", "-l", utf8}); }

std::string TmuxSession::capture(bool escapes) {
  if (escapes) return run({"capture-pane", "-p", "-e", "-t", "0"});
  return run({"capture-pane", "-p", "-t", "0"});
}

std::string TmuxSession::display(const std::string& format) {
  std::string s = run({"display-message", "-p", "-t", "0", format});
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

void TmuxSession::resize(int cols, int rows) {
  run({"resize-window", "-t", "0", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

// The shell creates rc before echo fills it, so an empty file counts as still running, like a
// missing one.
int TmuxSession::exit_code() {
  if (access((dir_ + "/rc").c_str(), R_OK) != 0) return -1;
  std::string s = read_file(dir_ + "/rc");
  if (s.empty()) return -1;
  return std::atoi(s.c_str());
}

int TmuxSession::command_pid(const std::string& name) {
  std::string pane = display("#{pane_pid}");
  std::string kids = read_file("/proc/" + pane + "/task/" + pane + "/children");
  std::istringstream in(kids);
  std::string pid;
  while (in >> pid) {
    // Linux cuts comm to 15 characters, so a longer name finds no match here.
    std::string comm = read_file("/proc/" + pid + "/comm");
    while (!comm.empty() && comm.back() == '\n') comm.pop_back();
    if (comm == name) return std::atoi(pid.c_str());
  }
  return -1;
}
