#include "zaro/radio.h"

#include "common/band.h"
#include "platform/console.h"
#include "platform/speech.h"

namespace zaro {
namespace {

const char kRadioLost[] = "\xD1\xBE\xDD\xB7\xC4 \xC2\xC5\xB6\xDE\xD8\xCF\xBE\xDD";  // "ﾑｾﾝｷﾄ ﾂﾅｶﾞﾘﾏｾﾝ"
const char kRadioBack[] = "\xD1\xBE\xDD\xB7\xC4 \xC2\xC5\xB6\xDE\xD8\xCF\xBC\xC0";  // "ﾑｾﾝｷﾄ ﾂﾅｶﾞﾘﾏｼﾀ"
const char kBadAnswer[] =
    "\xD1\xBE\xDD\xB7\xC9 \xCD\xDD\xC4\xB3\xB6\xDE \xD6\xD2\xCF\xBE\xDD";  // "ﾑｾﾝｷﾉ ﾍﾝﾄｳｶﾞ ﾖﾒﾏｾﾝ"
const char kBadRig[] =
    "RIG\xC9 \xBE\xAF\xC3\xB2\xB6\xDE \xCF\xC1\xB6\xDE\xAF\xC3\xB2\xCF\xBD";  // "RIGﾉ ｾｯﾃｲｶﾞ ﾏﾁｶﾞｯﾃｲﾏｽ"
const char kNoRadio[] =
    "\xD1\xBE\xDD\xB7\xC4 \xC2\xC5\xB6\xDE\xAF\xC3\xB2\xCF\xBE\xDD";  // "ﾑｾﾝｷﾄ ﾂﾅｶﾞｯﾃｲﾏｾﾝ"

// The operator's form of the radio's frequency and mode, "_" between them.
std::string field_text(const RigState& s) {
  if (s.link != RigState::kUp) return "";
  return format_frq_mode(s.hz, s.mode, 12);
}

}  // namespace

void radio_open(Radio* r, const Config& cfg, const char* env_rig, const RigTimings& timings) {
  r->speak_new = cfg.rigspeak == 'Y';
  std::string value = env_rig && *env_rig ? std::string(env_rig) : cfg.rig;
  if (value.empty()) return;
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

std::vector<std::string> radio_notices(Radio& r, const RigState& s, std::chrono::steady_clock::time_point now) {
  std::vector<std::string> out;
  if (r.bad_value) {
    if (r.told != Radio::kToldBadValue) out.push_back(kBadRig);
    r.told = Radio::kToldBadValue;
    return out;
  }
  if (!r.worker) return out;
  if (s.link == RigState::kDown) {
    Radio::Told kind = s.fault == RigState::kBadAnswer ? Radio::kToldBadAnswer
                       : s.fault == RigState::kResolve ? Radio::kToldBadValue
                                                       : Radio::kToldLost;
    if (r.told != kind) {
      out.push_back(kind == Radio::kToldBadAnswer ? kBadAnswer : kind == Radio::kToldBadValue ? kBadRig : kRadioLost);
      r.told = kind;
    }
    return out;
  }
  if (s.link != RigState::kUp) return out;
  if (r.told != Radio::kToldNothing) {
    out.push_back(kRadioBack);
    r.told = Radio::kToldNothing;
  }
  if (!r.have_said) {
    // The first frequency learnt is not news.
    r.have_said = true;
    r.said_hz = s.hz;
    r.said_mode = s.mode;
  } else if (r.speak_new && (s.hz != r.said_hz || s.mode != r.said_mode) && now - s.changed_at >= kRadioSettle) {
    out.push_back(radio_readout(s));
    r.said_hz = s.hz;
    r.said_mode = s.mode;
  }
  return out;
}

std::string radio_frq_text(const RigState& s) { return field_text(s); }

std::string radio_readout(const RigState& s) {
  std::string t = field_text(s);
  if (t.empty()) return kNoRadio;
  for (char& c : t) {
    if (c == '_') c = ' ';
  }
  return t;
}

void radio_say(const Radio* r) { speak(radio_readout(radio_state(r)).c_str()); }

void radio_between_keys(void* radio) {
  Radio& r = *static_cast<Radio*>(radio);
  for (const std::string& t : radio_notices(r, radio_state(&r), std::chrono::steady_clock::now())) speak(t.c_str());
}

RadioInRun::RadioInRun(Radio* r, Run* run) : run_(run) {
  run_->radio = r;
  // Often enough that a settled frequency is said within a fifth of a second.
  if (r->worker || r->bad_value) con_set_idle(radio_between_keys, r, 200);
}

RadioInRun::~RadioInRun() {
  con_set_idle(nullptr, nullptr, 0);
  run_->radio = nullptr;
}

}  // namespace zaro
