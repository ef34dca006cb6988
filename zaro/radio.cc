/*
 * Turns the state reported by a RigWorker into speech and log lines. radio_open picks the address
 * and creates the worker; RadioInRun then hooks radio_between_keys into the console for as long as
 * it lives. On each call the hook passes the current state to radio_notices, which compares it
 * with what the Radio remembers having told, so that a lasting condition is told once.
 */
#include "zaro/radio.h"

#include <cstdio>

#include "common/band.h"
#include "common/text_clean.h"
#include "platform/console.h"
#include "platform/speech.h"
#include "zaro/texts.h"

namespace zaro {
namespace {

// The operator's form of the radio's frequency and mode, "_" between them.
std::string field_text(const RigState& s) {
  if (s.link != RigState::kUp) return "";
  return format_frq_mode(s.hz, s.mode, 12);
}

}  // namespace

// A non-empty env_rig wins over the configured value. With no value, or one that does not parse,
// there is no worker; bad_value tells the second case from the first.
void radio_open(Radio* r, const Config& cfg, const char* env_rig, const RigTimings& timings) {
  r->speak_new = cfg.rigspeak == 'Y';
  bool env = env_rig && *env_rig;
  std::string value = env ? std::string(env_rig) : cfg.rig;
  if (value.empty()) return;
  // Only the name used in messages is cut to 80 bytes; the whole value is parsed below.
  r->named = (env ? "ZARO_RIG=" : "RIG=") + value.substr(0, 80);
  RigAddress where;
  if (!parse_rig_address(value, &where, &r->problem)) {
    r->bad_value = true;
    return;
  }
  r->worker = std::make_unique<RigWorker>(where, timings);
}

RigState radio_state(const Radio* r) {
  if (r && r->worker) return r->worker->state();
  RigState s;
  s.link = RigState::kDown;
  return s;
}

bool radio_named(const Radio* r) { return r && !r->named.empty(); }

void radio_try_now(Radio* r) {
  if (r && r->worker) r->worker->try_now();
}

std::vector<std::string> radio_notices(Radio& r, const RigState& s, std::chrono::steady_clock::time_point now,
                                       std::vector<std::string>* log_lines) {
  std::vector<std::string> out;
  auto log = [&](const std::string& line) {
    if (log_lines) log_lines->push_back("zaro: radio: " + r.named + ": " + line);
  };
  if (r.bad_value) {
    if (r.told != Radio::kToldBadValue) {
      out.push_back(text::kRadioBadRig);
      log(r.problem);
    }
    r.told = Radio::kToldBadValue;
    return out;
  }
  if (!r.worker) return out;
  if (s.link == RigState::kDown) {
    // An address that does not resolve is told with the same words as a malformed RIG value.
    Radio::Told kind = s.fault == RigState::kBadAnswer ? Radio::kToldBadAnswer
                       : s.fault == RigState::kResolve ? Radio::kToldBadValue
                                                       : Radio::kToldLost;
    if (r.told != kind) {
      log(s.detail.empty() ? std::string("no answer") : s.detail);
      out.push_back(kind == Radio::kToldBadAnswer  ? text::kRadioBadAnswer
                     : kind == Radio::kToldBadValue ? text::kRadioBadRig
                                                    : text::kRadioLost);
      r.told = kind;
    }
    return out;
  }
  // Neither down nor up: told is kept, so a failed new attempt does not repeat the loss.
  if (s.link != RigState::kUp) return out;
  if (r.told != Radio::kToldNothing) {
    log("answers again");
    out.push_back(text::kRadioBack);
    r.told = Radio::kToldNothing;
  }
  if (!r.have_said) {
    // The first frequency learnt is not news.
    r.have_said = true;
    r.said_hz = s.hz;
    r.said_mode = s.mode;
  } else if (r.speak_new && (s.hz != r.said_hz || s.mode != r.said_mode) && now - s.changed_at >= kRadioSettle) {
    // What was said changes only here, so frequencies passed while tuning are skipped, and a
    // return to the last one said is silent.
    out.push_back(radio_readout(s));
    r.said_hz = s.hz;
    r.said_mode = s.mode;
  }
  return out;
}

std::string radio_frq_text(const RigState& s) { return field_text(s); }

std::string radio_readout(const RigState& s) {
  std::string t = field_text(s);
  if (t.empty()) return text::kNoRadio;
  // "7.050_CW" is spoken as "7.050 CW".
  for (char& c : t) {
    if (c == '_') c = ' ';
  }
  return t;
}

void radio_say(const Radio* r) { speak(radio_readout(radio_state(r)).c_str()); }

void radio_between_keys(void* radio) {
  Radio& r = *static_cast<Radio*>(radio);
  std::vector<std::string> lines;
  for (const std::string& t : radio_notices(r, radio_state(&r), std::chrono::steady_clock::now(), &lines)) {
    // Said between keys, it answers no key: F9 repeats the last key's answer, not it.
    speak_aside(t.c_str());
  }
  // Standard error: the run's log file at the terminal. The RIG value and
  // the daemon's words go there escaped ("\x1b"), never as themselves.
  for (const std::string& l : lines) std::fprintf(stderr, "%s\n", text_escaped(l).c_str());
}

RadioInRun::RadioInRun(Radio* r, Run* run) : run_(run) {
  run_->radio = r;
  // A bad value needs the hook too, as its notice is given there.
  if (!r->worker && !r->bad_value) return;
  KeyHooks h;
  h.before_wait = radio_between_keys;
  h.while_waiting = radio_between_keys;
  // The hook keeps this pointer, so the Radio must outlive this object.
  h.ctx = r;
  // Often enough that a settled frequency is said within a fifth of a second.
  h.every_ms = 200;
  hooks_ = con_add_key_hooks(h);
}

RadioInRun::~RadioInRun() {
  if (hooks_) con_remove_key_hooks(hooks_);
  run_->radio = nullptr;
}

}  // namespace zaro
