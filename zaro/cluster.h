// The DX cluster in the station log: the one the configuration names
// (CLUSTER, or ZARO_CLUSTER over it, with MYCALL for the login), the spots it
// sends kept and said between keys (CLUSTERSPEAK, CLUSTERBANDS), what the
// operator hears about the link, and F3's list of spots, from which Enter in
// Input mode takes a spot's call sign (and, with RIGTUNE=Y, tunes the radio).
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cluster.h"
#include "zaro/spots.h"
#include "zaro/state.h"

namespace zaro {

struct Cluster {
  std::unique_ptr<ClusterWorker> worker;  // null: no cluster named, or a setting naming none
  const char* bad_value = nullptr;       // the setting's error said (CLUSTER's or MYCALL's), or null
  std::string problem;                   // why, for the log
  std::string named;                     // "CLUSTER=host:port" or "ZARO_CLUSTER=host:port"
  enum Say { kSayNone, kSayAll, kSayNew } say = kSayNew;  // CLUSTERSPEAK
  std::vector<const Band*> bands;        // CLUSTERBANDS; empty: every band
  std::vector<std::string> setting_notes;  // settings read with a fault, for the log
  bool tune = false;                     // RIGTUNE=Y
  enum Told { kToldNothing, kToldLost, kToldBadValue } told = kToldNothing;
  SpotList spots;
  std::deque<Spot> waiting;              // live spots to be said, oldest first
  bool have_said = false;
  std::chrono::steady_clock::time_point said_at{};  // when the last spot was handed over
  bool listing = false;                  // F3's list is open: no spot is said by itself
  bool have_key = false;
  std::chrono::steady_clock::time_point key_at{};  // when the last key came
  uint64_t tunes_refused_told = 0;       // the radio's refused tunes said so far
  LogStore* log = nullptr;               // the log the worked-before search reads
  Radio* radio = nullptr;                // the radio a spot tunes
};

// At most this many spots wait their turn to be said; older ones are dropped.
constexpr size_t kSpotsWaiting = 20;
// A spot that has waited longer is not said when its turn comes (it is kept).
constexpr std::chrono::minutes kSpotTooOld{2};
// Between two spots said by themselves: about the time one takes to say.
constexpr std::chrono::milliseconds kSpotPace{3000};
// After a key: the operator at work is not talked over (a spot handed over
// now would be cut off by the next key).
constexpr std::chrono::milliseconds kSpotAfterKey{1000};

// Sets c up for the cluster that env_cluster (when not empty) or cfg.cluster
// names and starts its worker; nothing at all when neither names one.
void cluster_open(Cluster* c, const Config& cfg, const char* env_cluster, const ClusterTimings& timings = {});

// What a spot is for the operator, from the log's earlier contacts with
// exactly its call sign, judged by band and mode as the past-QSO check
// judges a contact.
enum class SpotNews {
  kNewStation,  // never worked
  kNewBand,     // never on this band
  kNewMode,     // on this band, never in this mode
  kWorked,      // on this band in this mode (or on this band, where the spot gives no mode)
  kNoBand,      // worked, and the spot's frequency is in no band: nothing to judge
};
SpotNews spot_news(LogStore& log, const Spot& s);
bool spot_news_is_new(SpotNews n);

// The texts of a spot said: the call sign (said as a call sign), then its
// frequency and mode with what it is for the operator ("7.025 CW
// ｺﾉﾊﾞﾝﾄﾞﾊ ﾊｼﾞﾒﾃﾃﾞｽ"); with_age adds how old it is at now ("3 ﾌﾟﾝﾏｴ").
std::string spot_words(const Spot& s, SpotNews n, bool with_age, std::chrono::steady_clock::time_point now);

// A link that comes back is said once it has stayed up this long (a server
// that drops each connection at once is not "back" each time).
constexpr std::chrono::seconds kClusterBackAfter{2};

// The texts the operator is to hear now (at now) about the link (lost,
// back, a bad setting), each said once; with log_lines, a line for the
// run's log for each ("zaro: cluster: CLUSTER=...: ...").
std::vector<std::string> cluster_notices(Cluster& c, const ClusterState& s, std::chrono::steady_clock::time_point now,
                                         std::vector<std::string>* log_lines);

// The lines the worker read: spots kept, and the live ones that are to be
// said (CLUSTERSPEAK, CLUSTERBANDS) put in their turn.
void cluster_take(Cluster& c, const std::vector<std::string>& lines, std::chrono::steady_clock::time_point now);

// The next spot to say at now, when one is due: not while a field or a line
// is typed or the list is open, nor within kSpotAfterKey of a key, one each
// kSpotPace, a spot older than kSpotTooOld passed over, and under NEW only
// one that is new.
std::optional<Spot> cluster_next_to_say(Cluster& c, bool typing, std::chrono::steady_clock::time_point now);

// The work between keys (a console key hook; cluster is a Cluster*).
void cluster_between_keys(void* cluster);
// With each key (a console key hook): when it came.
void cluster_key_came(void* cluster, uint16_t code);

// F3: the list of spots, newest first. Enter in Input mode (input true)
// answers the spot taken; Esc (or Enter in View mode) answers none.
std::optional<Spot> cluster_list(Cluster* c, bool input);

// F3 in Input mode: the list, and the spot taken into the contact (its call
// sign into Call as if typed; with RIGTUNE=Y the radio tuned to it). cursor
// moves on as after a typed call sign.
void cluster_key(State& s, int* cursor);

// The Hamlib mode a spot's mode tunes the radio to ("" for none).
std::string rig_mode_for(const Spot& s);

// The cluster of one ordinary run, from its start to its end however it ends.
class ClusterInRun {
 public:
  ClusterInRun(Cluster* c, State* s);
  ~ClusterInRun();
  ClusterInRun(const ClusterInRun&) = delete;
  ClusterInRun& operator=(const ClusterInRun&) = delete;

 private:
  Run* run_;
  int hooks_ = 0;
};

}  // namespace zaro
