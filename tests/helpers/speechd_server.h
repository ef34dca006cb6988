// A private speech-dispatcher for tests and benchmarks: its own config
// folder and socket, and one output module ("recorder", the generic module)
// that appends the text of every message it is given to a file.
#pragma once
#include <string>

// The NFKC form of a UTF-8 text, as the server hands texts to its modules
// (half-width katakana become full-width). Only with ZARO_TEST_GLIB.
std::string nfkc(const std::string& utf8);

// Writes a server's configuration into conf_dir (speechd.conf and
// modules/recorder.conf; conf_dir and its modules folder made here): the
// recorder as the only module, Japanese, no sound device, the server's log in
// log_dir. The recorder appends every text to recorded_path, one a line; with
// hold_seconds it then sleeps and appends "end". `first` holds server
// settings written before the recorder's (which then win), `extra` more
// settings after them, a line each.
void write_recorder_config(const std::string& conf_dir, const std::string& log_dir,
                           const std::string& recorded_path, const std::string& first,
                           const std::string& extra, int hold_seconds = 0);

class PrivateSpeechd {
 public:
  // Where the server lives; a fresh temporary folder is best.
  explicit PrivateSpeechd(std::string dir);
  ~PrivateSpeechd();
  PrivateSpeechd(const PrivateSpeechd&) = delete;
  PrivateSpeechd& operator=(const PrivateSpeechd&) = delete;

  // Each text "takes" this long at the module: it is recorded, then the
  // module sleeps, then records "end" (a text cut off has no "end").
  void set_hold(int seconds) { hold_ = seconds; }
  // The server as installed: the settings of the system's speechd.conf
  // (punctuation, symbol preprocessing) before the recorder's own lines.
  void use_stock_settings() { stock_ = true; }
  // Whether the speech-dispatcher program is installed.
  static bool available();
  // Writes the configuration and starts the server; false (reason in error())
  // when the socket does not appear within five seconds.
  bool start();
  // SIGTERM, then waits for it to go (its module goes with it).
  void stop();
  // For SPEECHD_ADDRESS.
  std::string address() const { return "unix_socket:" + socket_; }
  std::string recorded_path() const { return dir_ + "/recorded.txt"; }
  // The texts recorded so far, one per line.
  std::string recorded() const;
  const std::string& error() const { return error_; }

 private:
  std::string dir_, socket_, error_;
  int pid_ = -1;
  int hold_ = 0;
  bool stock_ = false;
};
