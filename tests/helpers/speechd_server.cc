/*
 * Sets up and runs a speech-dispatcher of the test's own, with a module that writes each message
 * to a file instead of sounding it. start writes the configuration, forks the server and takes the
 * appearance of its socket file as the sign that it is up. recorded reads the file that the
 * module's shell command appends to, so it can be called while the server runs. stop ends the
 * process and removes the socket file, which a later start in the same folder depends on.
 */
#include "tests/helpers/speechd_server.h"

#include "tests/helpers/hang.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#ifdef ZARO_TEST_GLIB
#include <glib.h>

std::string nfkc(const std::string& utf8) {
  // The -1 means the text ends at its first zero byte. Text that is not valid UTF-8 gives a null
  // pointer, returned as an empty string; g_free accepts null.
  gchar* n = g_utf8_normalize(utf8.c_str(), -1, G_NORMALIZE_NFKC);
  std::string r = n ? n : "";
  g_free(n);
  return r;
}
#endif

namespace {
void write_text(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the server is started.
  std::ofstream(path, std::ios::binary) << text;
}
bool exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}
}  // namespace

void write_recorder_config(const std::string& conf_dir, const std::string& log_dir,
                           const std::string& recorded_path, const std::string& first,
                           const std::string& extra, int hold_seconds) {
  // Makes one level only, so the parent folder must exist. A folder that is already there is kept,
  // and its configuration files are overwritten.
  mkdir(conf_dir.c_str(), 0755);
  mkdir((conf_dir + "/modules").c_str(), 0755);
  write_text(conf_dir + "/speechd.conf",
             first +
             "LogLevel 3\n"
             "LogDir \"" + log_dir + "\"\n"
             "DefaultLanguage \"ja\"\n"
             "AddModule \"recorder\" \"sd_generic\" \"recorder.conf\"\n"
             "DefaultModule recorder\n"
             "LanguageDefaultModule \"ja\" \"recorder\"\n" +
                 extra +
                 "AudioOutputMethod \"alsa\"\n"
                 "AudioALSADevice \"null\"\n");
  // dotconf eats single backslashes; $DATA comes escaped for single quotes.
  write_text(conf_dir + "/modules/recorder.conf",
             "GenericExecuteSynth \"printf '%s\\\\n' \\'$DATA\\' >> " + recorded_path +
                 (hold_seconds > 0
                      ? "; sleep " + std::to_string(hold_seconds) + "; printf 'end\\\\n' >> " + recorded_path
                      : std::string()) +
                 "\"\n"
             "GenericLanguage \"ja\" \"ja\" \"utf-8\"\n"
             "AddVoice \"ja\" \"MALE1\" \"ja-voice\"\n"
             "GenericDelimiters \"\x1f\"\n");
}

PrivateSpeechd::PrivateSpeechd(std::string dir) : dir_(std::move(dir)), socket_(dir_ + "/speechd.sock") {}

PrivateSpeechd::~PrivateSpeechd() { stop(); }

bool PrivateSpeechd::available() {
  return access("/usr/bin/speech-dispatcher", X_OK) == 0 &&
         access("/usr/lib/speech-dispatcher-modules/sd_generic", X_OK) == 0;
}

bool PrivateSpeechd::start() {
  mkdir((dir_ + "/log").c_str(), 0755);
  std::string stock;
  if (stock_) {
    // Every setting of the installed configuration but where it logs and
    // what it includes (the clients' settings): the recorder's lines follow.
    std::ifstream in("/etc/speech-dispatcher/speechd.conf");
    for (std::string l; std::getline(in, l);) {
      size_t a = l.find_first_not_of(" \t");
      if (a == std::string::npos || l[a] == '#') continue;
      // Compares by prefix from the first character that is not blank, so an indented setting is
      // found too, as is any longer name that begins the same way.
      if (l.compare(a, 6, "LogDir") == 0 || l.compare(a, 8, "LogLevel") == 0 || l.compare(a, 7, "Include") == 0)
        continue;
      stock += l + "\n";
    }
  }
  write_recorder_config(dir_ + "/conf", dir_ + "/log", recorded_path(), stock, "DisableAutoSpawn\n", hold_);
  pid_t pid = fork();
  if (pid == 0) {
    // The server gets an empty standard input, so it cannot take input meant for the test.
    int null = open("/dev/null", 0);
    dup2(null, 0);
    // With -s the server stays in the foreground as this very process, so pid_ is the server
    // itself and waitpid and kill reach it. The -t 0 turns off its shutdown when no client is
    // connected.
    execl("/usr/bin/speech-dispatcher", "speech-dispatcher", "-s", "-t", "0", "-c", "unix_socket",
          "-S", socket_.c_str(), "-C", (dir_ + "/conf").c_str(), "-m",
          "/usr/lib/speech-dispatcher-modules", "-P", (dir_ + "/speechd.pid").c_str(), "-L",
          (dir_ + "/log").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) {
    error_ = "fork failed";
    return false;
  }
  pid_ = pid;
  // Each round sleeps 10 ms, so kHangMs / 10 rounds come to about kHangMs: 5000 would give 500
  // rounds.
  for (int i = 0; i < kHangMs / 10; ++i) {
    if (exists(socket_)) return true;
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The process is already reaped, so pid_ is cleared to keep stop from signalling a number
      // that may belong to another process by then.
      pid_ = -1;
      error_ = "speech-dispatcher ended at start; see " + dir_ + "/log";
      return false;
    }
    usleep(10000);
  }
  error_ = "no socket from speech-dispatcher within " + std::to_string(kHangSeconds) + " s";
  stop();
  return false;
}

void PrivateSpeechd::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Allows about three seconds, 300 rounds of 10 ms, for an orderly end. The last round, 299,
  // sends SIGKILL and waits without a limit, so the child is reaped on either path.
  for (int i = 0; i < 300; ++i) {
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) break;
    if (i == 299) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    usleep(10000);
  }
  pid_ = -1;
  // A killed server cannot remove its socket file, and a leftover one would make the next start
  // report success before the new server listens.
  unlink(socket_.c_str());
}

std::string PrivateSpeechd::recorded() const {
  // Before the first message there is no file, and the result is an empty string.
  std::ifstream in(recorded_path(), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
