// The station's local times as UTC, many in a row (an import's), as the
// zone's own conversion gives them (StationZone answers from its file's
// offsets, and asks mktime only for an hour the clocks skip or repeat); a
// local time converted once is not converted again, and keeps its first
// answer (a record's start is converted as the file says it, and again from
// the texts it is added with).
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
};

}  // namespace zaro
