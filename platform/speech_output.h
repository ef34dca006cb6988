// What the speech worker drives: one voice at a time (speech-dispatcher over
// SSIP, or espeak-ng direct). Every call is made on the worker's thread only;
// a call may wait (for a server's reply or for the voice) but never longer
// than its own bounded time.
#pragma once
#include <memory>
#include <string>

class SpeechOutput {
 public:
  virtual ~SpeechOutput() = default;
  virtual const char* name() const = 0;
  // Connects and sets up; false with the reason in *err.
  virtual bool open(std::string* err) = 0;
  // Hands one UTF-8 text (one line) over; false with the reason when the
  // output has failed (it is then given up).
  virtual bool say(const std::string& utf8, std::string* err) = 0;
  // Cuts off what is being said and drops what waits; false when it failed.
  virtual bool cancel(std::string* err) = 0;
  // Whether the last open got as far as a server (which then failed).
  virtual bool reached() const { return false; }
  // The errno of the last open's connect when the connect itself failed
  // (ENOENT: no socket; ECONNREFUSED: a socket with no server), else 0.
  virtual int connect_error() const { return 0; }
  // The descriptor to watch while idle (a server closing it is a failure), or -1.
  virtual int watch_fd() const { return -1; }
  // The two settings (rate, pitch from -100 to 100); false when not known.
  virtual bool get_settings(int* p1, int* p2) = 0;
  virtual void set_settings(int p1, int p2) = 0;
  // Whether its waits show in ssip_waiting_since_ms (see make_ssip_output).
  virtual void set_marked(bool) {}
  // Waits at most until the deadline (ms from now) for what was handed over.
  virtual void finish(int ms) {}
};

// speech-dispatcher at a Unix socket; every reply is awaited at most
// reply_ms. Replies that are not SSIP count as a failure. `marked`: its waits
// show in ssip_waiting_since_ms (not for a server only being tried).
std::unique_ptr<SpeechOutput> make_ssip_output(const std::string& socket_path, int reply_ms, bool marked = true);
// espeak-ng with its Japanese voice, loaded when first opened.
std::unique_ptr<SpeechOutput> make_espeak_output();

// Since when (CLOCK_MONOTONIC, ms) the worker has been waiting for a reply
// of speech-dispatcher, or 0 when it is not waiting for one.
long ssip_waiting_since_ms();

// Where speech-dispatcher listens: SPEECHD_ADDRESS ("unix_socket:/path",
// "unix_socket" for the default path), else the user's own server
// ($XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock, or under ~/.cache).
// False with the reason for an address this program cannot use.
bool speechd_socket_path(const char* address, std::string* path, bool* own_server, std::string* err);
