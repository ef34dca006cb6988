// The station's time: the log holds local dates and times (Date Mmm/DD/YYYY,
// Time HH:MM), the interchange files UTC. The station's zone is a zone name
// ("Asia/Tokyo"), a fixed offset ("+0900", "-05:30"), or the process's own
// local zone (TZ, /etc/localtime) when none is given.
#pragma once
#include <string>
#include <string_view>

#include <cctz/time_zone.h>

namespace zaro {

// A civil date and time, no zone attached.
struct CivilTime {
  int year = 0, month = 0, day = 0;  // month 1-12
  int hour = 0, minute = 0, second = 0;
};

// Seconds since 1970-01-01 00:00 of a civil time read as UTC.
long long civil_to_seconds(const CivilTime& t);
CivilTime seconds_to_civil(long long s);
// True for a real day of the Gregorian calendar and a time 00:00:00-23:59:59.
bool civil_valid(const CivilTime& t);

// The n decimal digits of s from `at` as a number; false when s is shorter
// or one of them is not a digit.
bool read_digits(std::string_view s, size_t at, size_t n, int* out);

// The log's texts: "Jan/05/1994" (month names in any letter case) and
// "12:34" (seconds optional, "12:34:56"). False when a text does not parse.
bool parse_log_date(std::string_view text, CivilTime* t);
bool parse_log_time(std::string_view text, CivilTime* t);
std::string log_date_text(const CivilTime& t);  // "Jan/05/1994"
std::string log_time_text(const CivilTime& t);  // "12:34"

// The zone in which the log's local times are kept, read from the zone
// database by cctz: the process's environment is never changed, and the
// object answers from any thread.
//
// A local time the clocks repeat (the hour after summer time ends) is its
// first reading, still in summer time; a local time the clocks skip (the
// hour summer time begins) is read with the offset before the change, as if
// the clock had not yet been put forward: 02:30 on that day is 03:30 summer
// time.
class StationZone {
 public:
  StationZone();  // the process's own local zone (TZ, /etc/localtime)

  // text: the control file's TIMEZONE value, "" for the process's zone.
  // False (with *err) for a name with no zone in the database and a
  // malformed offset.
  bool set(const std::string& text, std::string* err);
  // A local time of the station as UTC seconds, and back. False when the
  // local time is not a valid one.
  bool local_to_utc(const CivilTime& local, long long* utc) const;
  CivilTime utc_to_local(long long utc) const;
  // The zone as the summary names it: "Asia/Tokyo", "+0900", "local".
  const std::string& name() const { return name_; }

 private:
  cctz::time_zone zone_;
  std::string name_ = "local";
};

}  // namespace zaro
