// The station's local times as UTC, many in a row (an import's), as the
// zone's own conversion gives them (StationZone answers from its file's
// offsets, and asks mktime only for an hour the clocks skip or repeat); a
// local time converted once is not converted again, and keeps its first
// answer (a record's start is converted as the file says it, and again from
// the texts it is added with).
#pragma once
#include <string>
#include <vector>

#include "zaro/interchange/station_time.h"

namespace zaro {

// log_date_text and log_time_text made without the C library's formatting
// (an import makes one of each per record).
std::string local_date_text(const CivilTime& t);  // "Jan/05/1994"
std::string local_time_text(const CivilTime& t);  // "12:34"

class LocalTimes {
 public:
  // alone: for a thread of its own, which converts one piece of a text
  // while other threads convert the others. It asks the zone only what the
  // zone answers without changing (one_reading_to_utc), and keeps each time
  // it converted, in order, for the one LocalTimes of the whole text to take
  // (take_from). A time the zone alone cannot answer is false, and marks it
  // wanting().
  explicit LocalTimes(const StationZone& zone, bool alone = false) : zone_(zone), alone_(alone) {}
  // As StationZone::local_to_utc.
  bool to_utc(const CivilTime& local, long long* utc);
  const StationZone& zone() const { return zone_; }
  // Room for n local times before the table grows.
  void reserve(size_t n);
  // A LocalTimes made alone met a time it could not convert: what it gave
  // is not to be used.
  bool wanting() const { return wanting_; }
  // The times a LocalTimes made alone converted, as if this one had been
  // asked each of them, in their order, instead: each keeps its first
  // answer, and the zone goes on from the last it gave.
  void take_from(const LocalTimes& piece);
  // What to_utc gives for the local time of these seconds (as if UTC),
  // which has one reading, utc, as the zone's one_reading_to_utc found it
  // (without asking the zone again).
  long long one_reading(long long local_seconds, long long utc);

 private:
  // The local times converted (as if UTC, civil_to_seconds) and their UTC.
  // A log runs in time order, nearly always: a time later than every one
  // before it is new without a look-up, and is kept at the end of `rising_`
  // (in order, for a binary search); any other goes to a table of open
  // addressing. A map of nodes cost a cache miss or three per look-up.
  struct Known {
    long long local;  // kFree for a free slot
    long long utc;
  };
  static constexpr long long kFree = -0x7FFFFFFFFFFFFFFFLL - 1;
  Known* slot_of(long long local);
  void grow(size_t size);
  // Where local (as if UTC) is kept: true with *utc when it is already; else
  // false, and *room is null for a time later than every one before it, or
  // the free slot for it.
  bool known(long long local, long long* utc, Known** room);
  void keep(long long local, long long utc, Known* room);
  const StationZone& zone_;
  bool alone_ = false, wanting_ = false;
  std::vector<Known> taken_;  // made alone: each time converted, in order
  std::vector<Known> rising_;
  std::vector<Known> known_;
  size_t used_ = 0;
};

}  // namespace zaro
