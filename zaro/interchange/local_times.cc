#include "zaro/interchange/local_times.h"

namespace zaro {

bool LocalTimes::to_utc(const CivilTime& local, long long* utc) {
  if (!civil_valid(local)) return false;
  const long long as_utc = civil_to_seconds(local);
  if (have_offset_) {
    long long u = as_utc - offset_;
    CivilTime back = zone_.utc_to_local(u);
    if (back.year == local.year && back.month == local.month && back.day == local.day && back.hour == local.hour &&
        back.minute == local.minute && back.second == local.second) {
      *utc = u;
      return true;
    }
  }
  long long u;
  if (!zone_.local_to_utc(local, &u)) return false;
  have_offset_ = true;
  offset_ = as_utc - u;
  *utc = u;
  return true;
}

}  // namespace zaro
