// Spots from the DX cluster: a line read as a spot, and the spots kept.
//
// Two forms are read, as the common cluster programs send them:
//   DX de JA1XYZ:     7025.0  JA2ABC       CW 599 TNX          1234Z JA
//     (the live form; a locator or a country may follow the time)
//     7025.0  JA2ABC      4-Jan-2027 1234Z  CW 599   <JA1XYZ>
//     (the listing form of "sh/dx")
// Every other line is not a spot. Only printable ASCII of a spot line is
// kept, so nothing else of the server's bytes can reach the voice, the
// screen or a file.
#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "common/band.h"

namespace zaro {

struct Spot {
  long long hz = 0;         // the frequency, exact to the hertz the line gives
  std::string call;         // the station spotted, capitals: letters, digits and "/"
  std::string spotter;      // who spotted it (its "-#" and the like kept)
  std::string comment;      // what the spotter wrote, blanks squeezed
  std::string time;         // "1234Z", as the line gives it ("" when it gives none)
  int minute_of_day = -1;   // the same in minutes from 00:00 UTC, -1 when none
  bool listed = false;      // from a "sh/dx" listing (an old spot), not a live one
  long long utc = -1;       // a listed spot: its date and time in seconds since 1970 (UTC), -1 when unknown
  const Band* band = nullptr;  // from the shared band table; nullptr outside every band
  std::string mode;         // from the comment where it names one, else the band plan's segment
  std::chrono::steady_clock::time_point heard{};  // when it was read (a listed one: when it was spotted)
};

// A line read as a spot; nothing for a line that is not one.
std::optional<Spot> parse_spot_line(std::string_view line);

// The mode a spot's comment names ("CW", "FT8", "SSB" for USB and LSB ...),
// or "" when it names none.
std::string mode_in_comment(std::string_view comment);
// The mode of the band plan's segment a frequency lies in: "CW", "DATA" or
// "SSB" (or "FM" on the VHF and UHF bands' FM segments); "" outside the plan.
std::string mode_of_segment(long long hz);

// The "7.025 CW" of a spot (MHz with three decimals, cut; the mode if any).
std::string spot_frequency_text(const Spot& s);

// The spots kept: at most kMaxSpots, newest first. A spot of the same call
// on the same band within kReplaceWithin of an earlier one replaces it.
class SpotList {
 public:
  static constexpr size_t kMaxSpots = 200;
  static constexpr std::chrono::minutes kReplaceWithin{10};

  // Adds s (its heard time set by the caller).
  void add(Spot s);
  size_t size() const { return spots_.size(); }
  bool empty() const { return spots_.empty(); }
  // The i-th newest.
  const Spot& at(size_t i) const { return spots_[i]; }

 private:
  std::deque<Spot> spots_;
};

}  // namespace zaro
