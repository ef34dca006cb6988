#include "zaro/worked_before.h"

#include <unistd.h>

#include "common/band.h"
#include "common/field.h"
#include "zaro/log_store.h"

namespace zaro {
namespace {

const char kBandModeSame[] =
    "\xCA\xDE\xDD\xC4\xDE\xC4 \xD3\xB0\xC4\xDE\xD3 \xB5\xC5\xBC\xDE\xC3\xDE\xBD";  // "ﾊﾞﾝﾄﾞﾄ ﾓｰﾄﾞﾓ ｵﾅｼﾞﾃﾞｽ"
const char kBandSameModeNew[] =
    "\xCA\xDE\xDD\xC4\xDE\xCA \xB5\xC5\xBC\xDE \xD3\xB0\xC4\xDE\xCA \xCA\xBC\xDE\xD2\xC3\xC3\xDE\xBD";  // "ﾊﾞﾝﾄﾞﾊ ｵﾅｼﾞ ﾓｰﾄﾞﾊ ﾊｼﾞﾒﾃﾃﾞｽ"
const char kBandSame[] = "\xCA\xDE\xDD\xC4\xDE\xCA \xB5\xC5\xBC\xDE\xC3\xDE\xBD";  // "ﾊﾞﾝﾄﾞﾊ ｵﾅｼﾞﾃﾞｽ"
const char kBandNew[] =
    "\xBA\xC9\xCA\xDE\xDD\xC4\xDE\xCA \xCA\xBC\xDE\xD2\xC3\xC3\xDE\xBD";  // "ｺﾉﾊﾞﾝﾄﾞﾊ ﾊｼﾞﾒﾃﾃﾞｽ"

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!ascii_ieq(static_cast<unsigned char>(a[i]), static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool same_mode(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  ModeGroup ga = mode_group(a), gb = mode_group(b);
  if (ga != ModeGroup::kUnknown && gb != ModeGroup::kUnknown) return ga == gb;
  return same_letters(a, b);
}

}  // namespace

WorkedVerdict judge_worked_before(std::string_view now, const std::vector<std::string>& earlier) {
  FrqMode n = parse_frq_mode(now);
  if (!n.band) return WorkedVerdict::kNotJudged;
  bool band = false, mode = false;
  for (const std::string& t : earlier) {
    FrqMode e = parse_frq_mode(t);
    if (e.band != n.band) continue;
    band = true;
    if (same_mode(n.mode, e.mode)) mode = true;
  }
  if (!band) return WorkedVerdict::kNewBand;
  if (n.mode.empty()) return WorkedVerdict::kBand;
  return mode ? WorkedVerdict::kBandMode : WorkedVerdict::kBandNewMode;
}

const char* worked_before_text(WorkedVerdict v) {
  switch (v) {
    case WorkedVerdict::kNewBand: return kBandNew;
    case WorkedVerdict::kBand: return kBandSame;
    case WorkedVerdict::kBandNewMode: return kBandSameModeNew;
    case WorkedVerdict::kBandMode: return kBandModeSame;
    case WorkedVerdict::kNotJudged: break;
  }
  return nullptr;
}

std::vector<std::string> frq_texts_of(const LogStore& log, const std::vector<int16_t>& records) {
  const FieldSlot slot = kFieldSlots[F_FRQ];
  std::vector<std::string> out;
  out.reserve(records.size());
  for (int16_t n : records) {
    char raw[32] = {};
    char text[33] = {};
    off_t at = static_cast<off_t>(n) * RECORD_SIZE + slot.offset;
    if (n >= 0 && pread(log.dat_fd, raw, static_cast<size_t>(slot.width), at) == slot.width) {
      field_get(raw, static_cast<size_t>(slot.width), text);
    }
    out.emplace_back(text);
  }
  return out;
}

}  // namespace zaro
