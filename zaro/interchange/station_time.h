// The station's time: the log holds local dates and times (Date Mmm/DD/YYYY,
// Time HH:MM), the interchange files UTC. The station's zone is a zone name
// ("Asia/Tokyo"), a fixed offset ("+0900", "-05:30"), or the process's own
// local zone (TZ, /etc/localtime) when none is given.
#pragma once
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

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

// The zone in which the log's local times are kept, for the length of one
// switch run. A named zone is made the process's zone (TZ) while the object
// lives, and the TZ before it is put back at its end.
class StationZone {
 public:
  StationZone() = default;
  ~StationZone();
  StationZone(const StationZone&) = delete;
  StationZone& operator=(const StationZone&) = delete;

  // text: the control file's TIMEZONE value, "" for the process's zone.
  // False (with *err) for a name with no zone file and a malformed offset.
  bool set(const std::string& text, std::string* err);
  // A local time of the station as UTC seconds, and back. False when the
  // local time is not a valid one.
  bool local_to_utc(const CivilTime& local, long long* utc) const;
  CivilTime utc_to_local(long long utc) const;
  // What local_to_utc gives where the zone's offsets give the answer alone
  // (a time of one reading, in a fixed zone or one whose file was read);
  // false for any other, which only local_to_utc answers. Changes nothing,
  // so that threads may ask it side by side.
  bool one_reading_to_utc(const CivilTime& local, long long* utc) const;
  // The zone goes on as if local_to_utc had just given utc for the local
  // time of these seconds (civil_to_seconds), an answer of one reading.
  void took_one_reading(long long local_seconds, long long utc) const;
  // Where the zone's answers stand, and the zone put back there: a reader
  // that took answers of one reading only (nothing the C library was asked)
  // and gives up on them goes on from where it began.
  struct Mark {
    long long last_shift;
    bool shift_known, mktime_in_step;
  };
  Mark mark() const { return {last_shift_, shift_known_, mktime_in_step_}; }
  void back_to(const Mark& m) const {
    last_shift_ = m.last_shift;
    shift_known_ = m.shift_known;
    mktime_in_step_ = m.mktime_in_step;
  }
  // The zone as the summary names it: "Asia/Tokyo", "+0900", "local".
  const std::string& name() const { return name_; }

 private:
  enum Kind { kProcess, kFixed, kNamed } kind_ = kProcess;
  long offset_ = 0;  // seconds east of UTC, for kFixed
  std::string name_ = "local";
  bool tz_changed_ = false, had_tz_ = false;
  std::string old_tz_;

  // The zone's offsets as the C library gives them, between the changes its
  // zone file lists: local_to_utc answers from them where a local time has
  // one reading, and asks mktime where it has none or two, or lies past
  // what they hold. Empty when the zone's file could not be read.
  struct Span {
    long long start;  // UTC seconds; the span lasts until the next one's start
    long offset;      // seconds east of UTC
  };
  std::vector<Span> spans_;
  long long spans_end_ = 0;  // where the last span ends (LLONG_MAX: the zone changes no more)
  long min_offset_ = 0, max_offset_ = 0;
  // mktime begins its search of a local time at the last answer's distance
  // from UTC, and of a time with two readings gives the one that distance
  // finds first. So that it answers as if it had given every answer, it is
  // first asked, where it has not given the last, for a local time of one
  // reading at that distance (one per offset of the zone).
  struct Prime {
    long offset;
    long long local;
  };
  std::vector<Prime> primes_;
  mutable long long last_shift_ = 0;  // UTC minus local of the last answer
  mutable bool shift_known_ = false, mktime_in_step_ = true;
  void read_spans();
  bool span_utc(long long local, long long* utc) const;
  // The answer of one reading for a local time (as if UTC), the zone left
  // as it is; false where mktime must answer.
  bool one_reading_at(long long local_seconds, long long* utc) const;
  void prime_mktime() const;
};

}  // namespace zaro
