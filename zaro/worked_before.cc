/*
 * Gathers the frequency texts of earlier contacts, reduces them with the new contact's text to one
 * band-and-mode verdict, and maps that to a phrase.
 */
#include "zaro/worked_before.h"

#include "common/band.h"
#include "common/field.h"
#include "zaro/log_store.h"
#include "zaro/texts.h"

namespace zaro {

WorkedVerdict judge_worked_before(std::string_view now, const std::vector<std::string>& earlier) {
  FrqMode n = parse_frq_mode(now);
  if (!n.band) return WorkedVerdict::kNotJudged;
  bool band = false, mode = false;
  for (const std::string& t : earlier) {
    FrqMode e = parse_frq_mode(t);
    // n.band is set by now, so an earlier text without a band differs from it and is skipped too.
    if (e.band != n.band) continue;
    band = true;
    // Band and mode must match in one contact: for 7.050_CW, earlier 7.150_SSB and 14.050_CW give
    // kBandNewMode.
    if (!n.mode.empty() && !e.mode.empty() && same_mode(n.mode, e.mode)) mode = true;
  }
  if (!band) return WorkedVerdict::kNewBand;
  // Without this test a missing mode would come out as kBandNewMode.
  if (n.mode.empty()) return WorkedVerdict::kBand;
  return mode ? WorkedVerdict::kBandMode : WorkedVerdict::kBandNewMode;
}

const char* worked_before_text(WorkedVerdict v) {
  switch (v) {
    case WorkedVerdict::kNewBand: return text::kBandNew;
    case WorkedVerdict::kBand: return text::kBandSame;
    case WorkedVerdict::kBandNewMode: return text::kBandSameModeNew;
    case WorkedVerdict::kBandMode: return text::kBandModeSame;
    case WorkedVerdict::kNotJudged: break;
  }
  return nullptr;
}

std::vector<std::string> frq_texts_of(const LogStore& log, const std::vector<int16_t>& records) {
  std::vector<std::string> out;
  out.reserve(records.size());
  for (int16_t n : records) out.push_back(log_read_field(log, n, kFieldFrq));
  return out;
}

}  // namespace zaro
