// The station's local times as UTC, many in a row (an import's): each is
// tried first at the offset the one before it had, and taken when the
// zone's clock shows just that local time at the UTC it gives (one
// localtime_r, where the zone's own conversion costs a mktime and a re-read
// of the zone). A local time the clocks show once has one UTC, found either
// way; one they show twice (the hour the clocks go back) is taken at the
// offset before it, as mktime itself does when its first guess, the offset
// of the conversion before, holds; one they never show goes to the zone. A
// local time converted once is not converted again (a record's start is
// converted as the file says it, and again from the texts it is added with).
#pragma once
#include <string>
#include <unordered_map>

#include "zaro/interchange/station_time.h"

namespace zaro {

// log_date_text and log_time_text made without the C library's formatting
// (an import makes one of each per record).
std::string local_date_text(const CivilTime& t);  // "Jan/05/1994"
std::string local_time_text(const CivilTime& t);  // "12:34"

class LocalTimes {
 public:
  explicit LocalTimes(const StationZone& zone) : zone_(zone) {}
  // As StationZone::local_to_utc.
  bool to_utc(const CivilTime& local, long long* utc);
  const StationZone& zone() const { return zone_; }

 private:
  const StationZone& zone_;
  std::unordered_map<long long, long long> known_;  // local times converted (as if UTC) and their UTC
  bool have_offset_ = false;
  long long offset_ = 0;  // seconds east of UTC at the last time converted
};

}  // namespace zaro
