/*
 * Turns the lines a DX cluster sends into spots that are kept in a list and, when their turn
 * comes, spoken between keys. A console key hook drives it: each call speaks news of the link,
 * feeds the worker's lines to the list and to the waiting queue, and hands at most one due spot to
 * the voice. One Cluster holds the settings, what was already told and the times that pace the
 * speech. cluster_open fills it first; ClusterInRun then lends it the log and the radio. F3's list
 * reads the same spots and can pass one to the Call field and the radio.
 */
#include "zaro/cluster.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/ascii_fold.h"
#include "common/band.h"
#include "common/field.h"
#include "platform/console.h"
#include "platform/speech.h"
#include "zaro/field_store.h"
#include "zaro/keys.h"
#include "zaro/log_store.h"
#include "zaro/radio.h"
#include "zaro/texts.h"
#include "zaro/worked_before.h"

namespace zaro {
namespace {

using Clock = std::chrono::steady_clock;

// Shared by show_spot and clear_spot_row, so that one blanks what the other wrote.
constexpr int kSpotRow = 24;


// Cuts blanks and tabs from both ends but leaves those inside; a text of nothing else gives an
// empty one.
std::string trimmed(const std::string& v) {
  size_t a = v.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  size_t b = v.find_last_not_of(" \t");
  return v.substr(a, b - a + 1);
}

// The login: letters, digits and "/" (a portable's call), 3 to 12 of them.
bool login_call(const std::string& v) {
  if (v.size() < 3 || v.size() > 12) return false;
  for (char c : v) {
    // Small letters fail, so cluster_open folds MYCALL to capitals first: "ja1xyz" passes as
    // "JA1XYZ", while the blank inside "JA 1XYZ" is refused.
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/')) return false;
  }
  return true;
}

// A listed spot was spotted at its own time: as long before now as the
// clock of UTC is past its date and time (or past its time, within the last
// day, where the date is not one); never after now.
Clock::time_point heard_at(const Spot& s, Clock::time_point now) {
  // A live spot, or a listed one without a usable time, counts as heard now.
  if (!s.listed || s.minute_of_day < 0) return now;
  std::time_t t = std::time(nullptr);
  // The steady clock knows no dates, so the age is measured on the UTC clock and taken off now; a
  // date still ahead gives now itself.
  if (s.utc >= 0) {
    long long ago = static_cast<long long>(t) - s.utc;
    return ago > 0 ? now - std::chrono::seconds(ago) : now;
  }
  struct tm u;
  gmtime_r(&t, &u);
  int now_min = u.tm_hour * 60 + u.tm_min;
  // Adding 1440 before the remainder carries the age over midnight: at 0010Z a spot of 2350Z gives
  // (10 - 1430 + 1440) % 1440 = 20 minutes.
  int ago = (now_min - s.minute_of_day + 1440) % 1440;
  return now - std::chrono::minutes(ago);
}

// Compares addresses, not names, so a spot's band and the entries from band_by_name must point at
// the same Band objects. A spot with a null band passes only when the list is empty.
bool band_wanted(const Cluster& c, const Band* b) {
  if (c.bands.empty()) return true;
  for (const Band* w : c.bands) {
    if (w == b) return true;
  }
  return false;
}

// Shows a spot on row 24 for anyone who looks: its call sign, frequency and
// mode, time, spotter and comment, cut to the row.
void show_spot(const Spot& s) {
  if (!con_active()) return;
  std::string t = s.call + "  " + spot_frequency_text(s) + "  " + s.time + "  <" + s.spotter + "> " + s.comment;
  if (t.size() > 79) t.resize(79);
  // Padding to the full 79 wipes what a longer spot before it left on the row.
  t.resize(79, ' ');
  con_attr(attr::kWhite);
  con_show(1, kSpotRow, t.c_str());
}

void clear_spot_row() {
  if (!con_active()) return;
  con_attr(attr::kWhite);
  con_show(1, kSpotRow, std::string(79, ' ').c_str());
}

}  // namespace

// Expects a fresh Cluster, since bands and notes are added to and not cleared. The speech and band
// settings are read before the address, so their notes reach the log even when no cluster is
// named. A bad address or MYCALL leaves worker null and bad_value set, which cluster_notices later
// says.
void cluster_open(Cluster* c, const Config& cfg, const char* env_cluster, const ClusterTimings& timings) {
  bool env = env_cluster && *env_cluster;
  std::string value = env ? std::string(env_cluster) : cfg.cluster;
  c->tune = cfg.rigtune == 'Y';
  std::string say = ascii_upper_text(trimmed(cfg.clusterspeak));
  // NEW must be tested before the first letter is: the test for N would otherwise take it for
  // "no".
  if (say.empty() || say == "NEW") {
    c->say = Cluster::kSayNew;
  } else if (say[0] == 'Y') {
    c->say = Cluster::kSayAll;
  } else if (say[0] == 'N') {
    c->say = Cluster::kSayNone;
  } else {
    c->say = Cluster::kSayNew;
    c->setting_notes.push_back("CLUSTERSPEAK=" + say.substr(0, 20) + " is not N, Y or NEW: NEW is used");
  }
  // The separators become blanks, so one loop splits them all, and a run of them yields no empty
  // name: "40m, 20M" gives 40m and 20M.
  std::string bands = cfg.clusterbands;
  for (char& ch : bands) {
    if (ch == ',' || ch == ';' || ch == '\t') ch = ' ';
  }
  size_t i = 0;
  while (i < bands.size()) {
    while (i < bands.size() && bands[i] == ' ') ++i;
    size_t start = i;
    while (i < bands.size() && bands[i] != ' ') ++i;
    // Only trailing blanks were left, so there is no further name.
    if (i == start) break;
    std::string name = bands.substr(start, i - start);
    if (const Band* b = band_by_name(name)) {
      c->bands.push_back(b);
    } else {
      c->setting_notes.push_back("CLUSTERBANDS: " + name.substr(0, 20) + " is no band, left out");
    }
  }
  // With worker and bad_value both null, cluster_notices has nothing to tell but the setting
  // notes.
  if (value.empty()) return;
  // Set before the value is parsed, so that the log lines about a bad address or MYCALL can name
  // the setting too.
  c->named = (env ? "ZARO_CLUSTER=" : "CLUSTER=") + value.substr(0, 80);
  RigAddress where;
  if (!parse_rig_address(value, &where, &c->problem)) {
    c->bad_value = text::kClusterBadValue;
    return;
  }
  std::string call = ascii_upper_text(trimmed(cfg.mycall));
  if (!login_call(call)) {
    c->bad_value = text::kNoMycall;
    c->problem = call.empty() ? "no MYCALL for the login" : "MYCALL=" + call.substr(0, 20) + " is no call sign";
    return;
  }
  // Reached only with a parsed address and a login that passed, so a worker that exists has both.
  c->worker = std::make_unique<ClusterWorker>(where, call, timings);
}

// Searches the log for the spot's call sign, narrows the matches to that very call, then has
// judge_worked_before weigh the spot's band and mode against those contacts.
SpotNews spot_news(LogStore& log, const Spot& s) {
  if (log.idx_fd < 0) return SpotNews::kNewStation;
  LogMatch m = log_find(log, s.call.c_str(), 0, true);
  // The search matches call signs that begin with the pattern: only the same one counts here.
  std::vector<int16_t> same;
  long held = 0;
  const IndexCopy& index = log_index_copy(log, &held);
  for (int16_t n : m.found) {
    // A number at or past held has no entry in the index copy, so it must not be read from there.
    if (n >= held) continue;
    unsigned char entry[kIndexEntrySize];
    index.entry(n, entry);
    char call[13];
    // The call sign is the 12 bytes from offset 2 of the entry; the buffer's 13th byte leaves room
    // for the closing zero.
    field_get(reinterpret_cast<const char*>(entry) + 2, 12, call);
    // A contact logged as "ja2abc" has to count for JA2ABC. Only the log's side is folded, so
    // s.call must already be in capitals.
    std::string c = ascii_upper_text(trimmed(call));
    if (c == s.call) same.push_back(n);
  }
  if (same.empty()) return SpotNews::kNewStation;
  switch (judge_worked_before(format_frq_mode(s.hz, s.mode, 40), frq_texts_of(log, same))) {
    case WorkedVerdict::kNewBand: return SpotNews::kNewBand;
    case WorkedVerdict::kBandNewMode: return SpotNews::kNewMode;
    case WorkedVerdict::kBand:
    case WorkedVerdict::kBandMode: return SpotNews::kWorked;
    case WorkedVerdict::kNotJudged: break;
  }
  return SpotNews::kNoBand;
}

// kNoBand is not new, so under NEW a spot outside the bands is passed over when its station was
// worked before.
bool spot_news_is_new(SpotNews n) {
  return n == SpotNews::kNewStation || n == SpotNews::kNewBand || n == SpotNews::kNewMode;
}

// Leaves out the call sign, which the callers speak separately as a call sign before these words.
std::string spot_words(const Spot& s, SpotNews n, bool with_age, Clock::time_point now) {
  std::string t = spot_frequency_text(s);
  const char* news = nullptr;
  switch (n) {
    case SpotNews::kNewStation: news = text::kNewStation; break;
    case SpotNews::kNewBand: news = text::kBandNew; break;
    case SpotNews::kNewMode: news = text::kBandSameModeNew; break;
    case SpotNews::kWorked: news = text::kBandModeSame; break;
    // With no news text, the frequency and mode stand alone, as in "7.025 CW".
    case SpotNews::kNoBand: break;
  }
  if (news) {
    t += ' ';
    t += news;
  }
  if (with_age) {
    // The cast drops the part minute: 200 seconds is 3 minutes, and anything under 60 seconds is 0
    // and said as just now.
    auto minutes = std::chrono::duration_cast<std::chrono::minutes>(now - s.heard).count();
    char age[32];
    if (minutes < 1) {
      std::snprintf(age, sizeof age, "%s", text::kJustNow);
    } else {
      std::snprintf(age, sizeof age, text::kMinutesAgo, static_cast<int>(minutes));
    }
    t += ' ';
    t += age;
  }
  return t;
}

// c.told remembers the last trouble said, so a state that persists through many calls is spoken
// and logged only once.
std::vector<std::string> cluster_notices(Cluster& c, const ClusterState& s, Clock::time_point now,
                                         std::vector<std::string>* log_lines) {
  std::vector<std::string> out;
  auto log = [&](const std::string& line) {
    if (log_lines) log_lines->push_back("zaro: cluster: " + (c.named.empty() ? std::string() : c.named + ": ") + line);
  };
  // Done ahead of the early returns below, so the notes are dealt with even without a worker. They
  // are cleared after one pass, whether or not log_lines was given.
  for (const std::string& n : c.setting_notes) log(n);
  c.setting_notes.clear();
  if (c.bad_value) {
    if (c.told != Cluster::kToldBadValue) {
      out.push_back(c.bad_value);
      log(c.problem);
    }
    c.told = Cluster::kToldBadValue;
    return out;
  }
  if (!c.worker) return out;
  if (s.link == ClusterState::kDown) {
    // A host name that does not resolve is told as a wrong setting, not as a lost link. A change
    // from one kind to the other is news again.
    Cluster::Told kind = s.fault == ClusterState::kResolve ? Cluster::kToldBadValue : Cluster::kToldLost;
    if (c.told != kind) {
      log(s.detail.empty() ? std::string("no answer") : s.detail);
      out.push_back(kind == Cluster::kToldBadValue ? text::kClusterBadValue : text::kClusterLost);
      c.told = kind;
    }
    return out;
  }
  // The first connection is not announced, since nothing was told before it. A link that drops
  // again too early leaves c.told as it was, so the same loss is not repeated.
  if (s.link == ClusterState::kUp && c.told != Cluster::kToldNothing && now - s.up_since >= kClusterBackAfter) {
    log("connected again");
    out.push_back(text::kClusterBack);
    c.told = Cluster::kToldNothing;
  }
  return out;
}

void cluster_take(Cluster& c, const std::vector<std::string>& lines, Clock::time_point now) {
  for (const std::string& line : lines) {
    std::optional<Spot> s = parse_spot_line(line);
    if (!s) continue;
    // Must come before the spot is copied into the queue, because cluster_next_to_say measures its
    // age from heard.
    s->heard = heard_at(*s, now);
    // A listing's spots are old news: kept for the list, not said.
    if (!s->listed && c.say != Cluster::kSayNone && band_wanted(c, s->band)) {
      c.waiting.push_back(*s);
      // Drops the oldest, so after a flood of 1000 spots the last 20 wait.
      if (c.waiting.size() > kSpotsWaiting) c.waiting.pop_front();
    }
    // Moved only now that the queue has its own copy. Dropping a spot from the queue therefore
    // does not touch the list.
    c.spots.add(std::move(*s));
  }
}

// The early returns leave the queue alone: spots go on waiting, and ageing, until speech is
// allowed.
std::optional<Spot> cluster_next_to_say(Cluster& c, bool typing, Clock::time_point now) {
  if (typing || c.listing) return std::nullopt;
  if (c.have_key && now - c.key_at < kSpotAfterKey) return std::nullopt;
  if (c.have_said && now - c.said_at < kSpotPace) return std::nullopt;
  while (!c.waiting.empty()) {
    Spot s = std::move(c.waiting.front());
    c.waiting.pop_front();
    if (now - s.heard > kSpotTooOld) continue;
    // Judged when its turn comes and not on arrival, so a contact logged in the meantime counts.
    // Without a log nothing is held back here.
    if (c.say == Cluster::kSayNew && c.log && !spot_news_is_new(spot_news(*c.log, s))) continue;
    // Only a spot handed over starts the pace; those passed over cost no waiting time.
    c.have_said = true;
    c.said_at = now;
    return s;
  }
  return std::nullopt;
}

void cluster_between_keys(void* cluster) {
  Cluster& c = *static_cast<Cluster*>(cluster);
  std::vector<std::string> log_lines;
  ClusterState st;
  // Without a worker st keeps its defaults, and cluster_notices still runs for a bad setting.
  if (c.worker) st = c.worker->state();
  for (const std::string& t : cluster_notices(c, st, Clock::now(), &log_lines)) speak_aside(t.c_str());
  if (c.worker) cluster_take(c, c.worker->take_lines(), Clock::now());
  // A tune the radio refused (RIGTUNE), told once each.
  if (c.radio) {
    RigState r = radio_state(c.radio);
    if (r.tunes_refused > c.tunes_refused_told) {
      // Takes over the whole count, so several refusals between two calls share one message.
      c.tunes_refused_told = r.tunes_refused;
      speak_aside(text::kTuneRefused);
      log_lines.push_back("zaro: radio: " + c.radio->named + ": " + r.tune_detail);
    }
  }
  Clock::time_point now = Clock::now();
  if (std::optional<Spot> s = cluster_next_to_say(c, speech_typing_now(), now)) {
    // Judged here again, since cluster_next_to_say hands back the spot alone and under kSayAll has
    // not judged it.
    SpotNews n = c.log ? spot_news(*c.log, *s) : SpotNews::kNewStation;
    // Said between keys, it answers no key: F9 repeats the last key's answer, not it.
    speak_aside(text::kSpot);
    speak_aside_as(SpokenKind::kCall, s->call.c_str());
    speak_aside(spot_words(*s, n, false, now).c_str());
    show_spot(*s);
  }
  for (const std::string& l : log_lines) std::fprintf(stderr, "%s\n", l.c_str());
}

// Starts the quiet time of kSpotAfterKey that cluster_next_to_say keeps.
void cluster_key_came(void* cluster, uint16_t) {
  Cluster& c = *static_cast<Cluster*>(cluster);
  c.have_key = true;
  c.key_at = Clock::now();
}

// The outer loop speaks and shows the spot at cur; the inner one reads keys until one moves cur or
// closes the list. Keys it does not know are ignored.
std::optional<Spot> cluster_list(Cluster* c, bool input) {
  if (!c || c->spots.empty()) {
    speak(text::kNoSpots);
    return std::nullopt;
  }
  // The list as it stands when opened: spots that come meanwhile do not move it.
  std::vector<Spot> list;
  for (size_t i = 0; i < c->spots.size(); ++i) list.push_back(c->spots.at(i));
  // Clears listing on every way out; left set, it would keep cluster_next_to_say silent for good.
  struct Open {
    Cluster* c;
    explicit Open(Cluster* cl) : c(cl) { c->listing = true; }
    ~Open() { c->listing = false; }
  } open(c);
  speak(text::kSpotList);
  size_t cur = 0;
  for (;;) {
    const Spot& s = list[cur];
    speak_as(SpokenKind::kCall, s.call.c_str());
    SpotNews n = c->log ? spot_news(*c->log, s) : SpotNews::kNewStation;
    speak(spot_words(s, n, true, Clock::now()).c_str());
    show_spot(s);
    for (;;) {
      uint16_t k = con_wait_key();
      if (k == key::kEsc || is_interrupt(k)) {
        clear_spot_row();
        return std::nullopt;
      }
      if (k == key::kRet) {
        // In Input mode the row stays, so the spot taken can still be read.
        if (!input) clear_spot_row();
        return input ? std::optional<Spot>(s) : std::nullopt;
      }
      if (k == key::kF9) {
        speech_repeat();
        continue;
      }
      if (k == key::kUp || k == key::kDown) {
        bool down = k == key::kDown;
        // At either end cur stays put, with a beep and without speaking the spot again.
        if ((down && cur + 1 >= list.size()) || (!down && cur == 0)) {
          con_beep();
          continue;
        }
        cur = down ? cur + 1 : cur - 1;
        break;
      }
    }
  }
}

std::string rig_mode_for(const Spot& s) {
  const std::string& m = s.mode;
  if (m.empty()) return "";
  if (m == "CW") return "CW";
  if (m == "FM") return "FM";
  if (m == "AM") return "AM";
  if (m == "RTTY") return "RTTY";
  // 7150 kHz gives LSB, 14200 kHz USB, and 5357 kHz USB although it is below 10 MHz.
  if (m == "SSB" || m == "SSTV") {
    // Lower sideband below 10 MHz, but for 60 m.
    bool lower = s.hz < 10000000 && !(s.band && std::strcmp(s.band->name, "60m") == 0);
    return lower ? "LSB" : "USB";
  }
  // Comes after the named modes, so RTTY keeps its own mode whatever its group; FT8 ends up here.
  if (mode_group(m) == ModeGroup::kData) return "PKTUSB";
  return "";
}

void cluster_key(State& s, int* cursor) {
  std::optional<Spot> spot = cluster_list(s.run.cluster, true);
  if (!spot) return;
  Cluster& c = *s.run.cluster;
  if (c.tune && s.run.radio && s.run.radio->worker) {
    // A tune is sent only over a link that is up. If the radio then refuses it,
    // cluster_between_keys tells so from the refusal count.
    if (radio_state(s.run.radio).link == RigState::kUp) {
      s.run.radio->worker->tune(spot->hz, rig_mode_for(*spot));
    } else {
      speak(text::kNoRadio);
    }
  }
  // The call sign as if typed, with the spot's frequency and mode for the contact.
  s.run.call_frq = format_frq_mode(spot->hz, spot->mode, 12);
  int f = kFieldCall;
  // The cursor moves on only when the call sign was stored; otherwise it stays on Call.
  if (field_store(s, key::kF3, f, spot->call.c_str()) == 0) {
    *cursor = s.cfg.autojump == 'Y' ? kFieldHrs : kFieldCall + 1;
  } else {
    *cursor = kFieldCall;
  }
  // call_frq is meant for this one field_store; left set, it would outlast the spot it came from.
  s.run.call_frq.clear();
}

// The hooks carry c as their context, so the Cluster must live until the destructor has removed
// them.
ClusterInRun::ClusterInRun(Cluster* c, State* s) : run_(&s->run) {
  run_->cluster = c;
  c->log = &s->log;
  c->radio = s->run.radio;
  // Nothing can ever be said or logged, so no hooks are added and hooks_ stays 0, which the
  // destructor checks.
  if (!c->worker && !c->bad_value && c->setting_notes.empty()) return;
  KeyHooks h;
  h.before_wait = cluster_between_keys;
  h.while_waiting = cluster_between_keys;
  h.on_key = cluster_key_came;
  h.ctx = c;
  // A spot is handed to the voice within a fifth of a second of its line.
  h.every_ms = 200;
  hooks_ = con_add_key_hooks(h);
}

ClusterInRun::~ClusterInRun() {
  if (hooks_) con_remove_key_hooks(hooks_);
  run_->cluster = nullptr;
}

}  // namespace zaro
