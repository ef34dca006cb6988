/*
 * Converts local civil times to UTC and remembers each answer. A lookup goes through known(),
 * which on a miss also picks where the new answer belongs: the end of the sorted rising_, or a
 * free slot in the hash table known_. keep() then stores it there, so nothing may touch the table
 * between the two calls. A piece converted alone also lists its new times in taken_, and
 * take_from() replays them through one_reading() into the instance for the whole text.
 */
#include "zaro/interchange/local_times.h"

#include <algorithm>

namespace zaro {

std::string local_date_text(const CivilTime& t) {
  // The fixed buffer below has two places for the day and four for the year, and the month indexes
  // kMonths, so values outside those ranges take the general formatter.
  if (t.month < 1 || t.month > 12 || t.day < 0 || t.day > 99 || t.year < 0 || t.year > 9999) return log_date_text(t);
  static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char b[11] = {kMonths[t.month - 1][0], kMonths[t.month - 1][1], kMonths[t.month - 1][2], '/',
                static_cast<char>('0' + t.day / 10), static_cast<char>('0' + t.day % 10), '/',
                static_cast<char>('0' + t.year / 1000), static_cast<char>('0' + t.year / 100 % 10),
                static_cast<char>('0' + t.year / 10 % 10), static_cast<char>('0' + t.year % 10)};
  return std::string(b, sizeof b);
}

std::string local_time_text(const CivilTime& t) {
  if (t.hour < 0 || t.hour > 99 || t.minute < 0 || t.minute > 99) return log_time_text(t);
  char b[5] = {static_cast<char>('0' + t.hour / 10), static_cast<char>('0' + t.hour % 10), ':',
               static_cast<char>('0' + t.minute / 10), static_cast<char>('0' + t.minute % 10)};
  return std::string(b, sizeof b);
}

LocalTimes::Known* LocalTimes::slot_of(long long local) {
  const size_t mask = known_.size() - 1;
  // The mask works only for a table size that is a power of two, which 1024 and its doublings are.
  // Probing ends because known() keeps at least half the slots free.
  size_t i = static_cast<size_t>((static_cast<unsigned long long>(local) * 0x9E3779B97F4A7C15ULL) >> 40) & mask;
  while (known_[i].local != kFree && known_[i].local != local) i = (i + 1) & mask;
  return &known_[i];
}

void LocalTimes::reserve(size_t n) { rising_.reserve(n); }

void LocalTimes::grow(size_t size) {
  std::vector<Known> old = std::move(known_);
  known_.assign(size, Known{kFree, 0});
  for (const Known& k : old) {
    if (k.local != kFree) *slot_of(k.local) = k;
  }
}

bool LocalTimes::known(long long as_utc, long long* utc, Known** room) {
  *room = nullptr;
  if (rising_.empty() || as_utc > rising_.back().local) return false;
  auto it = std::lower_bound(rising_.begin(), rising_.end(), as_utc,
                             [](const Known& a, long long t) { return a.local < t; });
  if (it != rising_.end() && it->local == as_utc) {
    *utc = it->utc;
    return true;
  }
  // Growing comes before slot_of() because it moves every slot and an empty table has no mask. A
  // table of 1024 doubles once 512 slots are used.
  if (used_ * 2 >= known_.size()) grow(known_.empty() ? 1024 : known_.size() * 2);  // at most half full
  Known* k = slot_of(as_utc);
  if (k->local == as_utc) {
    *utc = k->utc;
    return true;
  }
  *room = k;
  return false;
}

void LocalTimes::keep(long long as_utc, long long utc, Known* room) {
  if (room == nullptr) {
    rising_.push_back(Known{as_utc, utc});
  } else {
    *room = Known{as_utc, utc};
    ++used_;
  }
}

bool LocalTimes::to_utc(const CivilTime& local, long long* utc) {
  if (!civil_valid(local)) return false;
  const long long as_utc = civil_to_seconds(local);
  Known* room;
  if (known(as_utc, utc, &room)) return true;
  long long u;
  if (alone_) {
    if (!zone_.one_reading_to_utc(local, &u)) {
      wanting_ = true;
      return false;
    }
    // Only first conversions reach this line, so a time repeated within the piece is listed once.
    taken_.push_back(Known{as_utc, u});
  } else if (!zone_.local_to_utc(local, &u)) {
    return false;
  }
  keep(as_utc, u, room);
  *utc = u;
  return true;
}

long long LocalTimes::one_reading(long long local_seconds, long long utc) {
  long long u;
  Known* room;
  // A time already known keeps its stored answer; the utc passed in is then ignored and the zone
  // is not told.
  if (known(local_seconds, &u, &room)) return u;
  zone_.took_one_reading(local_seconds, utc);
  keep(local_seconds, utc, room);
  return utc;
}

void LocalTimes::take_from(const LocalTimes& piece) {
  for (const Known& t : piece.taken_) one_reading(t.local, t.utc);
}

}  // namespace zaro
