// The radio in the station log: the one the configuration names (RIG, or
// ZARO_RIG over it), what the operator hears about it between keys (lost,
// back, a bad answer, a bad RIG value, and with RIGSPEAK=Y each new frequency
// once it has settled), F8's read-out, and the Frq&Mode text it gives.
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/rig.h"
#include "zaro/state.h"

namespace zaro {

struct Radio {
  std::unique_ptr<RigWorker> worker;  // null: no radio named, or a RIG value naming none
  bool bad_value = false;             // the RIG value is no host:port
  std::string problem;                // why
  std::string named;                  // how it was named: "RIG=host:port" or "ZARO_RIG=host:port"
  bool speak_new = false;             // RIGSPEAK=Y
  // What the operator was told last about the link.
  enum Told { kToldNothing, kToldLost, kToldBadAnswer, kToldBadValue } told = kToldNothing;
  // The frequency and mode last said (or learnt first, which is not said).
  bool have_said = false;
  long long said_hz = 0;
  std::string said_mode;
};

// How long a new frequency must stay before RIGSPEAK says it.
constexpr std::chrono::milliseconds kRadioSettle{1000};

// Sets r up for the radio that env_rig (when not empty) or cfg.rig names, and
// starts its worker; nothing at all when neither names one.
void radio_open(Radio* r, const Config& cfg, const char* env_rig, const RigTimings& timings = {});

// The state now (a state that is never up without a worker).
RigState radio_state(const Radio* r);
// Whether a radio is named at all (RIG or ZARO_RIG), right or wrong.
bool radio_named(const Radio* r);
// While the radio named is not known, its worker tries to reach it now
// instead of at its next turn (nothing without a worker); never waits.
void radio_try_now(Radio* r);

// The texts the operator is to hear now about the radio, given its state at
// time `now`; r remembers what was said, so each is said once. With
// log_lines, a line for the run's log ("zaro: radio: ...", without the line
// end) is added for each change of the link said: why it went (the worker's
// RigState::detail, or what is wrong with the RIG value), or that it is back.
std::vector<std::string> radio_notices(Radio& r, const RigState& s, std::chrono::steady_clock::time_point now,
                                       std::vector<std::string>* log_lines = nullptr);

// Frq&Mode from the radio ("7.050_CW", within the field's 12 bytes); empty
// while the radio is not known.
std::string radio_frq_text(const RigState& s);
// F8's text: "7.050 CW", or that no radio is connected.
std::string radio_readout(const RigState& s);

// F8: says radio_readout of r (no radio at all when r is null).
void radio_say(const Radio* r);
// The work between keys (a console key hook; radio is a Radio*): says the
// notices of the state now, aside from any key's answer, and writes their
// log lines to standard error.
void radio_between_keys(void* radio);

// The radio of one ordinary run, from its start to its end however it ends:
// the run's records point to it and its work between keys is one of the
// console's key hooks (platform/console.h).
class RadioInRun {
 public:
  RadioInRun(Radio* r, Run* run);
  ~RadioInRun();
  RadioInRun(const RadioInRun&) = delete;
  RadioInRun& operator=(const RadioInRun&) = delete;

 private:
  Run* run_;
  int hooks_ = 0;  // the console's number for its key hooks, 0 for none
};

}  // namespace zaro
